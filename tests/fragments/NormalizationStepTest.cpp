/*
 * Checks that a normalization step swaps a record's lines for normalized ones, or keeps them and
 * warns when the normalizer refuses. A fake normalizer decides by the first line, and a recording
 * sink captures the warnings. The tests pass numbered records through Apply with a reusable
 * buffer, then compare returned lines, messages, counts or the summary.
 */
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <thread>
#include <vector>

#include "fragments/NormalizationStep.h"

namespace korvane {
namespace {

using Lines = std::vector<std::string>;

class RecordingSink : public MessageSink {
 public:
  struct Message {
    Kind kind;
    std::string caption, text;
  };
  void Show(Kind kind, const std::string& caption, const std::string& text) override {
    messages.push_back({kind, caption, text});
  }
  std::vector<Message> messages;
};

// Normalizes by appending a marker line; refuses blocks whose first line is
// "bad" with a fixed reason.
class FakeNormalizer : public MolBlockNormalizer {
 public:
  bool Normalize(std::span<const std::string> in, Lines& out, std::string& problem) const override {
    if (!in.empty() && in[0] == "bad") {
      problem = "valence of atom 3";
      return false;
    }
    // Assigning drops whatever an earlier record left in out, so a reused buffer does not pile up
    // lines.
    out.assign(in.begin(), in.end());
    out.push_back("normalized");
    return true;
  }
};

TEST(NormalizationStep, ReplacesTheLinesOfARecordItCanNormalize) {
  FakeNormalizer normalizer;
  RecordingSink sink;
  NormalizationStep step(normalizer, "/data/set.sdf");
  Lines buffer;
  Lines lines = {"good", "", ""};
  std::span<const std::string> used = step.Apply(lines, 1, buffer, sink);
  // The span only views lines held elsewhere, so it is copied into Lines, which compare by
  // content.
  EXPECT_EQ(Lines(used.begin(), used.end()), (Lines{"good", "", "", "normalized"}));
  EXPECT_TRUE(sink.messages.empty());
  EXPECT_EQ(step.NormalizedCount(), 1);
  EXPECT_EQ(step.KeptAsWrittenCount(), 0);
}

TEST(NormalizationStep, KeepsARecordItCannotNormalizeAndWarnsOnceNamingFileAndRecord) {
  FakeNormalizer normalizer;
  RecordingSink sink;
  NormalizationStep step(normalizer, "/data/set.sdf");
  Lines buffer;
  Lines good = {"good"};
  Lines bad = {"bad", "x"};
  step.Apply(good, 1, buffer, sink);
  std::span<const std::string> used = step.Apply(bad, 2, buffer, sink);
  // The very lines given, not a copy: nothing to pay for a kept record.
  EXPECT_EQ(used.data(), bad.data());
  EXPECT_EQ(used.size(), bad.size());
  // A good record after the refused one shows that the step carries on and adds no second message.
  step.Apply(good, 3, buffer, sink);
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].kind, MessageSink::Kind::Warning);
  EXPECT_EQ(sink.messages[0].text,
            "/data/set.sdf: record 2: the structure could not be normalized (valence of atom 3); "
            "its fragments follow the atom order as written.");
  EXPECT_EQ(step.NormalizedCount(), 2);
  EXPECT_EQ(step.KeptAsWrittenCount(), 1);
  EXPECT_EQ(step.Summary(), "Structure level: 2 records normalized, 1 kept as written.");
}

TEST(NormalizationStep, SummarySaysRecordForOne) {
  FakeNormalizer normalizer;
  RecordingSink sink;
  NormalizationStep step(normalizer, "a.sdf");
  Lines buffer;
  Lines good = {"good"};
  step.Apply(good, 1, buffer, sink);
  EXPECT_EQ(step.Summary(), "Structure level: 1 record normalized, 0 kept as written.");
}

TEST(NormalizationStep, CountsTheRecordsOfSeveralThreads) {
  FakeNormalizer normalizer;
  NormalizationStep step(normalizer, "a.sdf");
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&step] {
      // The sink and the buffer belong to one thread because their vectors have no locking; the
      // step and the stateless normalizer are shared.
      RecordingSink sink;
      Lines buffer;
      const Lines good = {"good"};
      const Lines bad = {"bad"};
      // Every tenth of 1000 records is bad, so each thread adds 900 normalized and 100 kept, and
      // two give 1800 and 200.
      for (int k = 1; k <= 1000; ++k)
        step.Apply(k % 10 == 0 ? bad : good, k, buffer, sink);
    });
  }
  // Joining first makes the counts final; destroying a joinable thread would end the program.
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(step.NormalizedCount(), 1800);
  EXPECT_EQ(step.KeptAsWrittenCount(), 200);
}

}  // namespace
}  // namespace korvane
