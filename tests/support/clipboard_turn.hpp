#pragma once
// Every test process on one display shares the window system's clipboard, and a copied text lives
// on the display: another process that copies overwrites it, and one that ends takes its copy away
// with it, so a paste then finds nothing. A test that copies, cuts, pastes or reads the clipboard
// holds a ClipboardTurn for its length; other test processes that do the same wait for their turn.

namespace kavra::test {

class ClipboardTurn {
 public:
  // Blocks until no other process on this display holds a turn.
  ClipboardTurn();
  ~ClipboardTurn();
  ClipboardTurn(const ClipboardTurn&) = delete;
  ClipboardTurn& operator=(const ClipboardTurn&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace kavra::test
