#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/MessageSink.h"
#include "core/ProgressSink.h"
#include "pairs/PairStore.h"
#include "sdf/PropertyReader.h"

namespace korvane {

class SdfFile;

// What the automatic search reads from the window and leaves behind in it:
// the texts of the two property boxes, which go into the pair lines as they
// stand when no property is chosen.
struct AutoSearchState {
  std::string compoundProperty;   // the current compound's property box
  std::string duplicateProperty;  // the shown duplicate's property box
};

// One step of the search, for a front end that wants to show it as it goes.
struct AutoSearchStep {
  std::int32_t compound = 0;
  std::int32_t duplicate = 0;       // 0: the compound has no duplicate
  std::int32_t duplicateIndex = 0;  // 1-based position among its duplicates
  std::int32_t duplicateCount = 0;
  const std::string* line = nullptr;  // the pair line, null when no duplicate
};

// The texts a streamed search makes of its lines, each text in search order.
struct PairLineTexts {
  // Which texts to make.
  struct Wanted {
    bool lines = true;        // every line ended by LF: what `find` prints
    bool linesCrLf = false;   // every line ended by CR LF: the duplicates list
    bool firstSides = false;  // the first line of each pair, CR LF: the cleaned list
  };
  std::string lines;
  std::string linesCrLf;
  std::string firstSides;
  std::int64_t lineCount = 0;
  std::int64_t firstSideCount = 0;
};

// "Auto. Search": every compound in ascending order and, for each, every
// duplicate in ascending order, one pair line per pair, so a pair found from
// both sides gives two lines. Shared by the window and `korvane-dupes find`,
// so both produce the same lines.
class AutoSearch {
 public:
  // `propertyName` empty: no property chosen, the boxes keep their text and
  // `sdf` may be null. Otherwise each compound's and each duplicate's value is
  // read from its own record with a PropertyReader (199999999 when missing,
  // numbers in the general format, other values as their text); an item that
  // no record has is said once through `messages`.
  AutoSearch(const PairStore& store, SdfFile* sdf, std::string propertyName, MessageSink& messages);

  // Runs the search over compounds 1..store.CompoundCount() and returns the
  // pair lines in order. `state` is read at the start and updated as the
  // window's boxes would be. Steps ProgressSink after each compound (so it
  // can be cancelled); `onStep`, when given, sees every compound and pair.
  std::vector<std::string> Run(AutoSearchState& state, ProgressSink& progress,
                               const std::function<void(const AutoSearchStep&)>& onStep = {});

  // The same lines, each followed by '\n', as texts that follow one another
  // (one block instead of a string per line). Everything is held at once:
  // a front end that prints many lines takes Stream instead.
  std::vector<std::string> RunAsText(AutoSearchState& state, ProgressSink& progress);

  // The same lines handed to `write` as they are made, in order, a block of
  // whole lines at a time, so no more than a few blocks are held at once
  // however many pairs there are. The first side of a pair is the line of
  // its smaller compound (the store's pairs go both ways), which is the line
  // CleanPairLines keeps. Without a property the compounds are done on
  // several threads, each block finished before it is handed on in order.
  // Cancelling through `progress`, or an exception from `write`, stops the
  // search and is passed on; blocks handed over before stay written.
  void Stream(AutoSearchState& state, ProgressSink& progress, PairLineTexts::Wanted wanted,
              const std::function<void(const PairLineTexts&)>& write);

  // Whether a property was chosen, and compound n's value as the pair lines
  // show it (for tables written beside the lines).
  bool HasProperty() const { return !propertyName_.empty() && sdf_ != nullptr; }
  std::string PropertyOf(std::int32_t n) { return PropertyText(n); }

 private:
  // Below this many compounds the search is not worth splitting.
  static constexpr std::int32_t kParallelCompounds = 20000;
  // The compounds split into one part per core, each part's lines added by
  // `add` to its own Part, the parts in compound order.
  template <class Part>
  std::vector<Part> RunInParts(const AutoSearchState& state, ProgressSink& progress,
                               void (*add)(Part&, std::int32_t, std::string_view, std::int32_t,
                                           std::string_view)) const;
  std::string PropertyText(std::int32_t n);
  void StreamInParts(const AutoSearchState& state, ProgressSink& progress,
                     PairLineTexts::Wanted wanted,
                     const std::function<void(const PairLineTexts&)>& write) const;

  const PairStore& store_;
  SdfFile* sdf_;
  std::string propertyName_;
  MessageSink& messages_;
  std::optional<PropertyReader> reader_;
  // Texts already read: a compound's value depends on its record only, so
  // each record is read once.
  std::vector<std::string> cachedText_;
  std::vector<char> cached_;
};

}  // namespace korvane
