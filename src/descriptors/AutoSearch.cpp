#include "descriptors/AutoSearch.h"

#include "core/NumberText.h"
#include "core/Rounding.h"
#include "descriptors/PairList.h"
#include "descriptors/SdfFile.h"

namespace korvane {

namespace {

// Passes messages on and notes whether any came, which tells a value that did
// not convert from one that merely equals the previous value.
class NotingMessageSink : public MessageSink {
 public:
  explicit NotingMessageSink(MessageSink& next) : next_(next) {}
  void Show(Kind kind, const std::string& caption, const std::string& text) override {
    shown_ = true;
    next_.Show(kind, caption, text);
  }
  bool shown_ = false;

 private:
  MessageSink& next_;
};

}  // namespace

AutoSearch::AutoSearch(const PairStore& store, SdfFile* sdf, std::string propertyName,
                       MessageSink& messages)
    : store_(store), sdf_(sdf), propertyName_(std::move(propertyName)), messages_(messages) {}

std::string AutoSearch::PropertyText(std::int32_t n, AutoSearchState& state) {
  if (n >= 1 && static_cast<std::size_t>(n) < cached_.size() && cached_[n]) {
    state.propValue = cachedValue_[n];
    return FloatToStr(state.propValue);
  }
  NotingMessageSink noting(messages_);
  const double value = sdf_->ReadProperty(n, propertyName_, state.propValue, noting);
  state.propValue = value;
  if (!noting.shown_ && n >= 1 && static_cast<std::size_t>(n) < cached_.size()) {
    cached_[n] = 1;
    cachedValue_[n] = value;
  }
  return FloatToStr(value);
}

std::vector<std::string> AutoSearch::Run(AutoSearchState& state, ProgressSink& progress,
                                         const std::function<void(const AutoSearchStep&)>& onStep) {
  const std::int32_t count = store_.CompoundCount();
  const bool propChosen = !propertyName_.empty() && sdf_ != nullptr;
  if (propChosen && cached_.size() != static_cast<std::size_t>(count) + 1) {
    cached_.assign(static_cast<std::size_t>(count) + 1, 0);
    cachedValue_.assign(static_cast<std::size_t>(count) + 1, 0.0);
  }
  std::vector<std::string> lines;
  for (std::int32_t k = 1; k <= count; ++k) {
    if (propChosen)
      state.compoundProperty = PropertyText(k, state);
    const std::vector<std::int32_t> duplicates = store_.DuplicatesOf(k);
    const auto total = static_cast<std::int32_t>(duplicates.size());
    for (std::int32_t d = 1; d <= total; ++d) {
      const std::int32_t m = duplicates[d - 1];
      if (propChosen)
        state.duplicateProperty = PropertyText(m, state);
      lines.push_back(PairLine(k, state.compoundProperty, m, state.duplicateProperty));
      if (onStep)
        onStep(AutoSearchStep{k, m, d, total, &lines.back()});
    }
    if (total == 0) {
      // The duplicate's side is emptied, its property box too.
      state.duplicateProperty.clear();
      if (onStep)
        onStep(AutoSearchStep{k, 0, 0, 0, nullptr});
    }
    progress.Step(ProgressPercent(k, count));
  }
  return lines;
}

}  // namespace korvane
