/*
 * Turns the shared update status into the small values a window draws: a copy of the fields to
 * show, a bar fraction and an amount text.
 */
#include "update/prompt.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace kavra::update {

std::optional<UpdatePrompt> update_prompt(const UpdaterHandle& handle) {
  std::optional<UpdatePrompt> shown;
  if (!handle.status) return shown;
  // A variant holds one alternative at a time, so at most one of these tests matches. UpToDate
  // matches none, and a broken status never calls the function; both leave `shown` empty.
  handle.status->read([&](const UpdateStatus& s) {
    if (std::holds_alternative<status::Checking>(s)) shown = prompt::Checking{};
    if (const auto* a = std::get_if<status::Available>(&s)) shown = prompt::Available{a->manifest.version};
    if (const auto* n = std::get_if<status::Needed>(&s)) shown = prompt::Needed{n->manifest.version};
    if (const auto* d = std::get_if<status::Downloading>(&s))
      shown = prompt::Downloading{d->done, d->total, d->version};
    if (const auto* i = std::get_if<status::Installing>(&s)) shown = prompt::Installing{i->version};
    if (const auto* f = std::get_if<status::Failed>(&s)) shown = prompt::Failed{f->version, f->message};
  });
  return shown;
}

float download_fraction(std::uint64_t done, std::uint64_t total) {
  if (total == 0) return 0.0f;
  // Divides as double and narrows last: 50 of 200 gives 0.25, while 300 of 200 is capped at 1.
  return static_cast<float>(std::min(1.0, static_cast<double>(done) / static_cast<double>(total)));
}

std::string download_amount_text(std::uint64_t done, std::uint64_t total) {
  constexpr double mb = 1048576.0;
  if (total == 0) return fmt::format("{:.1f} MB", static_cast<double>(done) / mb);
  return fmt::format("{:.1f} of {:.1f} MB", static_cast<double>(done) / mb, static_cast<double>(total) / mb);
}

}  // namespace kavra::update
