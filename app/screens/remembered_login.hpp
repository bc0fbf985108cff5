#pragma once
// login.dat: the remembered login. Two lines, each ended by a line feed: the e-mail without
// surrounding white space, and the password sealed for the current user (platform/protect.hpp),
// as lower-case hexadecimal. The password is never on disk in clear and never logged; the file
// is written atomically with mode 0600.
//
// The file lies in KAVRA_LAYOUT_DIR when that is set, else it is the per-user file "login.dat"
// (app/shell/dirs.hpp). The sealing key lives in the per-user folder wherever the file lies.

#include <filesystem>
#include <optional>
#include <string_view>

#include "app/screens/login_form.hpp"

namespace kavra::app {

// Where login.dat is, resolved anew on every call.
std::filesystem::path login_dat_path();

// The remembered login; none whenever the file is missing, unreadable or fails a check.
std::optional<RememberedLogin> load_remembered_login();
// Seals the password and writes the file (creating its folder). A password that cannot be
// sealed deletes the file instead; a failed write logs "couldn't save the remembered login: …"
// (target kavra_app::credentials).
void save_remembered_login(std::string_view email, std::string_view password);
// Deletes the file; every error is ignored.
void forget_remembered_login();

// The same over an explicit file and key folder (none: no per-user folder, nothing can be sealed
// or opened).
std::optional<RememberedLogin> load_remembered_login(const std::filesystem::path& file,
                                                     const std::optional<std::filesystem::path>& key_dir);
void save_remembered_login(const std::filesystem::path& file, const std::optional<std::filesystem::path>& key_dir,
                           std::string_view email, std::string_view password);

}  // namespace kavra::app
