#pragma once

namespace korvane {

// Makes the C library hand blocks of a quarter megabyte and more straight
// back to the system when they are freed, instead of keeping them for later.
// A run over a million records grows and frees many large arrays on several
// threads; with the library's default (its threshold for such blocks rises
// after each one freed) their room stays with the process and the peak grows
// by a tenth and more. Call once, at the start of main; does nothing where
// the library has no such setting.
void ReturnLargeBlocksToSystem();

}  // namespace korvane
