/*
 * Guards one status value, a broken mark and a download claim with a single mutex.
 */
#include "update/status.hpp"

namespace kavra::update {

bool SharedStatus::read(const std::function<void(const UpdateStatus&)>& read) const {
  std::lock_guard guard(lock_);
  if (broken_) return false;
  // Runs with the lock held and the mutex is not recursive, so the callback must not call this
  // object again.
  read(status_);
  return true;
}

void SharedStatus::edit(const std::function<void(UpdateStatus&)>& edit) {
  std::lock_guard guard(lock_);
  if (!broken_) edit(status_);
}

void SharedStatus::set(UpdateStatus next) {
  std::lock_guard guard(lock_);
  if (!broken_) status_ = std::move(next);
}

std::optional<UpdateStatus> SharedStatus::copy() const {
  std::lock_guard guard(lock_);
  if (broken_) return std::nullopt;
  return status_;
}

void SharedStatus::mark_broken() {
  std::lock_guard guard(lock_);
  broken_ = true;
}

bool SharedStatus::claim_download() {
  std::lock_guard guard(lock_);
  // Test and set happen under one lock, so of two simultaneous callers only one gets true.
  if (broken_ || downloading_) return false;
  downloading_ = true;
  return true;
}

void SharedStatus::release_download() {
  std::lock_guard guard(lock_);
  downloading_ = false;
}

void set_update_status(SharedStatus& shared, UpdateStatus next) { shared.set(std::move(next)); }

}  // namespace kavra::update
