#pragma once
// What the updater threads and the user interface share: one status value under a lock.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "update/manifest.hpp"

namespace kavra::update {

namespace status {
struct Checking {};
struct UpToDate {};
struct Available {
  UpdateManifest manifest;
};
struct Needed {
  UpdateManifest manifest;
};
struct Downloading {
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  std::string version;
};
struct Installing {
  std::string version;
};
struct Failed {
  std::string version;
  std::string message;  // for the player
};
}  // namespace status

// In this order: Checking, UpToDate, Available, Needed, Downloading, Installing, Failed.
using UpdateStatus = std::variant<status::Checking, status::UpToDate, status::Available, status::Needed,
                                  status::Downloading, status::Installing, status::Failed>;

// The status behind its lock. When an updater thread dies part-way, the status is marked
// broken: readers then see nothing and writers change nothing.
class SharedStatus {
 public:
  // Calls `read` with the status under the lock; false (without calling) when broken.
  bool read(const std::function<void(const UpdateStatus&)>& read) const;
  // Calls `edit` with the status under the lock; nothing when broken.
  void edit(const std::function<void(UpdateStatus&)>& edit);
  void set(UpdateStatus next);
  // A copy of the whole status; none when broken.
  std::optional<UpdateStatus> copy() const;

  void mark_broken();

  // Keeps a second download from starting while one runs: true when this call claimed it.
  bool claim_download();
  void release_download();

 private:
  mutable std::mutex lock_;
  UpdateStatus status_ = status::Checking{};
  bool broken_ = false;
  bool downloading_ = false;
};

using StatusRef = std::shared_ptr<SharedStatus>;

void set_update_status(SharedStatus& shared, UpdateStatus next);

}  // namespace kavra::update
