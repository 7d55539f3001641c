#include <cstdio>

// The window arrives with the window work; until then the program says so.
int main() {
  std::fputs("korvane-duplicates: the window is not built yet; use korvane-dupes\n", stderr);
  return 2;
}
