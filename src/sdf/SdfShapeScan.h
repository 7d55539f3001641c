#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvane {

// The shape of an SD file: what the command line checks before it analyses
// (or the fragment run while it reads the file), so a damaged file is refused
// with its line instead of silently losing or mixing up records.
struct SdfShape {
  std::int32_t records = 0;  // lines exactly "$$$$" (NbCompounds)
  // First non-blank line after the last "$$$$" line: a record the file ends
  // inside, which the count leaves out (0: none). In a file without any
  // "$$$$" line, its first non-blank line.
  std::int64_t unclosedLine = 0;
  // First record whose MOL block is not closed: no line "M  END" (nor
  // ">  <CmpNo>", which also ends the block for the fragment run) before its
  // "$$$$" (0: none), and the line that record starts on.
  std::int32_t openMolRecord = 0;
  std::int64_t openMolLine = 0;
};

// Works out the shape of an SD file from its lines, given one by one in file
// order (without their line ends).
class SdfShapeScan {
 public:
  void Line(std::string_view line) {
    ++LineNumber_;
    if (line == "$$$$") {
      ++Shape_.records;
      if (!MolClosed_ && Shape_.openMolRecord == 0) {
        Shape_.openMolRecord = Shape_.records;
        Shape_.openMolLine = RecordStart_;
      }
      MolClosed_ = false;
      Shape_.unclosedLine = 0;
      RecordStart_ = LineNumber_ + 1;
      return;
    }
    if (line == "M  END" || line == ">  <CmpNo>")
      MolClosed_ = true;
    if (Shape_.unclosedLine == 0) {
      for (char c : line) {
        if (static_cast<unsigned char>(c) > ' ') {
          Shape_.unclosedLine = LineNumber_;
          break;
        }
      }
    }
  }

  // The shape of the lines so far, as if the file ended after them.
  const SdfShape& Shape() const { return Shape_; }
  std::int64_t LineNumber() const { return LineNumber_; }

 private:
  SdfShape Shape_;
  std::int64_t LineNumber_ = 0;
  std::int64_t RecordStart_ = 1;  // the line the current record starts on
  bool MolClosed_ = false;
};

// The shape of an SD file, from one quick pass over it. Throws EInputError
// when the file cannot be read (missing, a folder, ...).
SdfShape ScanSdf(const std::string& sdfPath);

// Refuses, with the file and the line, a record whose MOL block is never
// closed (the fragment run would cut it at its "$$$$" and describe a
// structure the file does not hold). With `strict`, also text after the last
// "$$$$" line: a record the file ends inside, which the count leaves out.
void CheckSdfShape(const std::string& sdfPath, const SdfShape& shape, bool strict);

}  // namespace korvane
