#pragma once
// The relaunched client's first step after a patch update: moving the staged files into
// the installation folder.

#include <filesystem>

namespace kavra::update {

// Moves every file below `root` (the folder being walked is `folder`) to the same relative
// place below `install_dir`, each by one rename over its target. Links in the staged tree
// are never followed; a file that cannot be moved logs "could not apply <path>: <error>"
// and the walk goes on.
void move_staged_files(const std::filesystem::path& root, const std::filesystem::path& folder,
                       const std::filesystem::path& install_dir);

// "--apply-staged <folder>": `staging` must name a folder ".update-<version>" directly
// inside the folder of `exe` (compared after resolving links and "..", and not itself a
// link); anything else logs "--apply-staged ignored: …" and touches nothing. Then the
// files move, the staging folder and "<exe>.old" go, and "staged update applied from …"
// is logged. Never stops the start-up.
void apply_staged_update(const std::filesystem::path& staging, const std::filesystem::path& exe);

// The same for the running executable.
void apply_staged_update(const std::filesystem::path& staging);

}  // namespace kavra::update
