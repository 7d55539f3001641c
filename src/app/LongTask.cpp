#include "app/LongTask.h"

#include <QEventLoop>
#include <QMetaObject>

#include <exception>
#include <thread>

namespace korvane {

void LongTask::Run(const std::function<void()>& work) {
  QEventLoop loop;
  std::exception_ptr error;
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      error = std::current_exception();
    }
    // Queued behind every update the work posted, so those are shown first.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  worker.join();
  if (error)
    std::rethrow_exception(error);
}

}  // namespace korvane
