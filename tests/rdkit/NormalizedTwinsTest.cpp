#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/MolText.h"
#include "core/TextFileReader.h"
#include "fragments/TFragment.h"
#include "rdkit/RdkitNormalizer.h"

namespace korvane {
namespace {

using Lines = std::vector<std::string>;

// The MOL lines of every record of an SD file.
std::vector<Lines> MolBlocks(const std::string& path) {
  TextFileReader reader(path);
  std::vector<Lines> records;
  Lines current;
  bool inBlock = true;
  std::string line;
  while (reader.ReadLine(line)) {
    if (line == "$$$$") {
      records.push_back(current);
      current.clear();
      inBlock = true;
    } else if (inBlock) {
      current.push_back(line);
      if (line == "M  END")
        inBlock = false;
    }
  }
  return records;
}

// What the fragment run writes for one compound: type 3, then type 7.
Lines Fragments(const Lines& mol) {
  testing::RecordingSink sink;
  TFragment fragment(sink);
  FragmentList out;
  Lines all;
  for (int type : {3, 7}) {
    fragment.GenerateFragments(mol, out, type, 2, 8, false);
    for (const std::string& s : out.ToVector())
      all.push_back(s);
  }
  EXPECT_TRUE(sink.messages.empty());
  return all;
}

Lines Normalized(const Lines& mol) {
  RdkitNormalizer normalizer;
  Lines out;
  std::string problem;
  EXPECT_TRUE(normalizer.Normalize(mol, out, problem)) << problem;
  return out;
}

// norm_rings.sdf: each compound as four records, atom orders A and B times
// Kekule forms 1 and 2.
class RingTwins : public ::testing::Test {
 protected:
  void SetUp() override {
    records_ = MolBlocks(std::string(KORVANE_TEST_DATA) + "/norm_rings.sdf");
    ASSERT_EQ(records_.size() % 4, 0u);
    ASSERT_GE(records_.size(), 40u);
  }
  std::vector<Lines> records_;
};

TEST_F(RingTwins, NormalizedEveryCompoundGivesTheSameFragmentsInEveryOrderAndForm) {
  for (size_t c = 0; c < records_.size(); c += 4) {
    Lines first = Fragments(Normalized(records_[c]));
    EXPECT_FALSE(first.empty());
    for (size_t v = 1; v < 4; ++v) {
      EXPECT_EQ(Fragments(Normalized(records_[c + v])), first)
          << records_[c + v][0] << " differs from " << records_[c][0];
    }
  }
}

TEST_F(RingTwins, AsWrittenTheVariantsDifferSoTheFixtureTestsSomething) {
  // The reason for the mode: in file order most of these compounds do not
  // give the same fragments in their four variants.
  size_t differing = 0;
  for (size_t c = 0; c < records_.size(); c += 4) {
    Lines first = Fragments(records_[c]);
    for (size_t v = 1; v < 4; ++v) {
      if (Fragments(records_[c + v]) != first) {
        ++differing;
        break;
      }
    }
  }
  EXPECT_GE(differing * 2, records_.size() / 4) << differing << " compounds differ";
}

TEST_F(RingTwins, OneNormalizerServesSeveralThreadsAlike) {
  // The fragment run may fragment records on several threads with one
  // normalizer; each thread must get what a lone caller gets.
  RdkitNormalizer normalizer;
  std::vector<Lines> alone;
  for (const Lines& r : records_) alone.push_back(Normalized(r));
  std::vector<std::vector<Lines>> perThread(2);
  std::vector<std::thread> threads;
  for (auto& out : perThread) {
    threads.emplace_back([&normalizer, &out, this] {
      for (int round = 0; round < 20; ++round) {
        for (const Lines& r : records_) {
          Lines lines;
          std::string problem;
          normalizer.Normalize(r, lines, problem);
          if (round == 0)
            out.push_back(lines);
          else if (lines != out[&r - records_.data()])
            out[&r - records_.data()].clear();
        }
      }
    });
  }
  for (std::thread& t : threads)
    t.join();
  for (const auto& out : perThread)
    EXPECT_EQ(out, alone);
}

}  // namespace
}  // namespace korvane
