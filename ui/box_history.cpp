#include "ui/box_history.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace kavra::ui {

namespace {

// Puts `with` in place of the `length` characters of `text` at `where`.
void replace(std::vector<ImWchar>& text, std::size_t where, std::size_t length, std::span<const ImWchar> with) {
  const auto at = text.begin() + static_cast<std::ptrdiff_t>(where);
  const std::size_t common = std::min(length, with.size());
  std::copy_n(with.begin(), common, at);
  if (length > common) {
    text.erase(at + static_cast<std::ptrdiff_t>(common), at + static_cast<std::ptrdiff_t>(length));
  } else {
    text.insert(at + static_cast<std::ptrdiff_t>(common), with.begin() + static_cast<std::ptrdiff_t>(common),
                with.end());
  }
}

// Whether `length` characters at `where` lie within a text of `size`.
bool within(int where, int length, std::size_t size) {
  return where >= 0 && length >= 0 && static_cast<std::size_t>(where) <= size &&
         static_cast<std::size_t>(length) <= size - static_cast<std::size_t>(where);
}

std::size_t stored(const BoxEdit& edit) { return edit.removed.size() + edit.inserted.size(); }

}  // namespace

void BoxHistory::restart(std::span<const ImWchar> text) {
  text_.assign(text.begin(), text.end());
  edits_.clear();
  done_ = 0;
  chars_ = 0;
}

void BoxHistory::record(const ImStb::StbUndoState& record, std::span<const ImWchar> now) {
  if (std::ranges::equal(now, text_) && record.undo_point <= 0) return;
  // The record's steps undone from the newest on, each read off the text it acted on, as far as they
  // fit it.
  scratch_.assign(now.begin(), now.end());
  std::vector<BoxEdit> steps;
  for (int i = std::min<int>(record.undo_point, STB_TEXTEDIT_UNDOSTATECOUNT) - 1; i >= 0; --i) {
    // A step of the toolkit's record is what its undo does: it takes out `delete_length` characters at
    // `where` (those the edit put in) and puts back the `insert_length` it stored (those the edit took
    // out).
    const ImStb::StbUndoRecord& step = record.undo_rec[i];
    if (!within(step.where, step.delete_length, scratch_.size())) break;
    if (step.insert_length < 0) break;
    if (step.insert_length > 0 &&
        (step.char_storage < 0 || !within(step.char_storage, step.insert_length,
                                          static_cast<std::size_t>(std::max(record.undo_char_point, 0))))) {
      break;
    }
    BoxEdit edit;
    edit.where = step.where;
    const auto from = scratch_.begin() + step.where;
    edit.inserted.assign(from, from + step.delete_length);
    const ImWchar* removed = record.undo_char + std::max(step.char_storage, 0);
    edit.removed.assign(removed, removed + step.insert_length);
    replace(scratch_, static_cast<std::size_t>(step.where), edit.inserted.size(), edit.removed);
    steps.push_back(std::move(edit));
  }

  // What the steps do not account for: the part between what the two texts share at their start and
  // at their end.
  if (!std::ranges::equal(scratch_, text_)) {
    const auto [before_end, after_end] = std::ranges::mismatch(text_, scratch_);
    const auto head = static_cast<std::size_t>(std::distance(text_.begin(), before_end));
    std::size_t tail = 0;
    while (tail < text_.size() - head && tail < scratch_.size() - head &&
           text_[text_.size() - 1 - tail] == scratch_[scratch_.size() - 1 - tail]) {
      ++tail;
    }
    BoxEdit edit;
    edit.where = static_cast<int>(head);
    edit.removed.assign(text_.begin() + static_cast<std::ptrdiff_t>(head),
                        text_.end() - static_cast<std::ptrdiff_t>(tail));
    edit.inserted.assign(scratch_.begin() + static_cast<std::ptrdiff_t>(head),
                         scratch_.end() - static_cast<std::ptrdiff_t>(tail));
    add(std::move(edit));
  }
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) add(std::move(*step));
  text_.assign(now.begin(), now.end());
  drop_oldest_past_bounds();
}

const BoxEdit* BoxHistory::undo() {
  if (done_ == 0) return nullptr;
  const BoxEdit& edit = edits_[done_ - 1];
  if (!within(edit.where, static_cast<int>(edit.inserted.size()), text_.size())) return nullptr;
  replace(text_, static_cast<std::size_t>(edit.where), edit.inserted.size(), edit.removed);
  --done_;
  return &edit;
}

const BoxEdit* BoxHistory::redo() {
  if (done_ == edits_.size()) return nullptr;
  const BoxEdit& edit = edits_[done_];
  if (!within(edit.where, static_cast<int>(edit.removed.size()), text_.size())) return nullptr;
  replace(text_, static_cast<std::size_t>(edit.where), edit.removed.size(), edit.inserted);
  ++done_;
  return &edit;
}

void BoxHistory::add(BoxEdit edit) {
  // A new edit ends what could be redone.
  while (edits_.size() > done_) {
    chars_ -= stored(edits_.back());
    edits_.pop_back();
  }
  chars_ += stored(edit);
  edits_.push_back(std::move(edit));
  done_ = edits_.size();
}

void BoxHistory::drop_oldest_past_bounds() {
  while (edits_.size() > 1 && done_ > 1 && (chars_ > k_max_chars || edits_.size() > k_max_edits)) {
    chars_ -= stored(edits_.front());
    edits_.pop_front();
    --done_;
  }
}

}  // namespace kavra::ui
