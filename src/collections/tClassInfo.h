#pragma once

namespace korvane {

// What a key or table object knows about its own class: its name (used in
// comparison errors) and its parent, so that "is an instance of this class or
// of a descendant" can be answered for a class chosen at run time (an entry
// checks the other entry against its own dynamic class).
struct tClassInfo {
  const char* Name;
  const tClassInfo* Parent;

  constexpr bool InheritsFrom(const tClassInfo& Ancestor) const {
    for (const tClassInfo* c = this; c != nullptr; c = c->Parent)
      if (c == &Ancestor)
        return true;
    return false;
  }
};

}  // namespace korvane
