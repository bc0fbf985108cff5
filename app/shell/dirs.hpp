#pragma once
// Where the client finds its data and keeps the user's files.
//
// Two layouts exist. Installed: a folder "data" lies next to the executable, holding
// client.cfg, "assets" and "server"; the user's files live in the per-user folder.
// Not installed (a development or portable copy): no "data" folder; the user's files live
// in the working directory and no client.cfg is read.
//
// Every function reads the environment and the file system anew; none keeps state, none
// logs and none fails.

#include <filesystem>
#include <optional>
#include <string_view>

namespace kavra::app {

// The folder "data" next to the running executable when it is an existing directory.
std::optional<std::filesystem::path> portable_data_dir();
// The same test for an executable living in `executable_dir`.
std::optional<std::filesystem::path> portable_data_dir_beside(const std::filesystem::path& executable_dir);

// The per-user folder of an installed client; not created here.
std::optional<std::filesystem::path> app_data_dir();

// `name` inside the per-user folder, or the bare name (working directory) without one.
std::filesystem::path user_file_path(std::string_view name);

// KAVRA_ASSETS_DIR when set, else data/assets of an installed client, else none (demo assets).
std::optional<std::filesystem::path> assets_dir();

// PELMORA_DATA_DIR when set, else data/server of an installed client, else ".".
std::filesystem::path data_dir();

// KAVRA_LAYOUT_DIR when set, else user_file_path("layouts"): the folder of window.cfg,
// preferences.cfg, keybindings.cfg, presets.cfg and the per-character files.
std::filesystem::path layout_dir();

}  // namespace kavra::app
