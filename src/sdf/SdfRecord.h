#pragma once

// One record of an SD file as SdfRecordReader gives it: where it is, its MOL
// block, the lines after it, and what is wrong with it, if anything. Readers
// of many records pass the same object again: its strings are reused.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

class SdfRecord {
 public:
  enum class Damage {
    None,
    NoMolBlockEnd,  // no "M  END" (nor ">  <CmpNo>") line before its "$$$$"
    Unclosed,       // text after the last "$$$$" line: the file ends inside it
  };

  // A data item: its header's name and the lines after the header, up to the
  // empty line that closes it, the next header or the end of the record. The
  // first line after a header is always a value line, even one that looks
  // like a header; an empty first line gives no value lines.
  struct DataItem {
    std::string Name;
    std::span<const std::string> Values;
  };

  std::int32_t Number = 0;    // 1-based, in the order read
  std::int64_t FirstLine = 0;  // 1-based; 0 when not known (a range inside the file)
  std::uint64_t Offset = 0;   // of its first byte in the file
  Damage Problem = Damage::None;
  // The line the problem is reported at (0 when not known).
  std::int64_t ProblemLine = 0;

  // The record's lines before its "$$$$" line, as far as the reader keeps
  // them (SdfRecordReader::Keep).
  std::span<const std::string> Lines() const { return {Lines_.data(), LineCount_}; }
  // The MOL block: from the first line through the line that closes it; in a
  // damaged record, every line it has.
  std::span<const std::string> Mol() const { return {Lines_.data(), MolCount_}; }
  // The first line, or nothing.
  std::string_view Title() const {
    return LineCount_ > 0 ? std::string_view(Lines_[0]) : std::string_view();
  }
  // The data items, in file order: every data header among the record's
  // lines after its MOL block (DataItemName) that is not the value line of
  // the header before it. A title or comment line that looks like a header
  // is no item; a ">  <CmpNo>" line that closes the MOL block starts one. A
  // block that was never closed leaves every line to be searched.
  std::vector<DataItem> DataItems() const;

  // Filled by the reader.
  void Clear() {
    LineCount_ = 0;
    MolCount_ = 0;
    MolClosed_ = false;
    Problem = Damage::None;
    ProblemLine = 0;
  }
  std::string& AddLine() {
    if (Lines_.size() == LineCount_)
      Lines_.emplace_back();
    return Lines_[LineCount_++];
  }
  void DropLastLine() { --LineCount_; }
  // `closed`: the last line kept is the line that closes the block.
  void EndMolBlock(bool closed) {
    MolCount_ = LineCount_;
    MolClosed_ = closed;
  }
  // The block is closed by its line `count` (from 1), found to be its end
  // only later; the lines kept after it are the record's data.
  void EndMolBlockAt(std::size_t count) {
    MolCount_ = count < LineCount_ ? count : LineCount_;
    MolClosed_ = true;
  }

 private:
  std::vector<std::string> Lines_;
  std::size_t LineCount_ = 0;
  std::size_t MolCount_ = 0;
  bool MolClosed_ = false;
};

}  // namespace korvane
