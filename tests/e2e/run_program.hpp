#pragma once
// Runs a program with an argument vector, a chosen environment and working folder, and
// collects its exit code and output. No shell is involved.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace kavra::e2e {

struct ProgramRun {
  int exit_code = -1;  // -1 when it did not exit normally (signal or time-out)
  bool timed_out = false;
  std::string out;
  std::string err;
};

struct ProgramOptions {
  std::vector<std::string> args;
  // Variables to set (a value) or remove (none) on top of this process's environment.
  std::map<std::string, std::optional<std::string>> env;
  std::filesystem::path working_dir;
  std::chrono::seconds time_limit{60};
};

inline std::string read_all(const std::filesystem::path& path) {
  // Read in one piece: the tests poll growing logs and dumps many times a second.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  const std::streamoff size = in.tellg();
  if (size <= 0) return {};
  std::string text(static_cast<std::size_t>(size), '\0');
  in.seekg(0);
  in.read(text.data(), size);
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

// Starts the program with its output going to <scratch>/stdout.txt and stderr.txt; its
// process id, or 0 when it could not be started.
inline pid_t spawn_program(const std::filesystem::path& exe, const ProgramOptions& options,
                           const std::filesystem::path& scratch) {
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry(*e);
    std::size_t eq = entry.find('=');
    if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [name, value] : options.env) {
    if (value) {
      vars[name] = *value;
    } else {
      vars.erase(name);
    }
  }
  std::vector<std::string> env_entries;
  for (const auto& [name, value] : vars) env_entries.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& s : env_entries) envp.push_back(s.data());
  envp.push_back(nullptr);

  std::vector<std::string> args = options.args;
  args.insert(args.begin(), exe.string());
  std::vector<char*> argv;
  for (std::string& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);

  std::filesystem::path out_path = scratch / "stdout.txt";
  std::filesystem::path err_path = scratch / "stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!options.working_dir.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, options.working_dir.c_str());
  }
  pid_t pid = 0;
  int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : 0;
}

inline ProgramRun run_program(const std::filesystem::path& exe, const ProgramOptions& options,
                              const std::filesystem::path& scratch) {
  const pid_t pid = spawn_program(exe, options, scratch);
  const std::filesystem::path out_path = scratch / "stdout.txt";
  const std::filesystem::path err_path = scratch / "stderr.txt";
  ProgramRun run;
  if (pid == 0) return run;
  auto deadline = std::chrono::steady_clock::now() + options.time_limit;
  int status = 0;
  while (true) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      run.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!run.timed_out && WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  run.out = read_all(out_path);
  run.err = read_all(err_path);
  return run;
}

// The frame dumps "<prefix>-<digits>.png" in `folder`, oldest first (none when the folder does not
// exist).
inline std::vector<std::filesystem::path> frame_dumps(const std::filesystem::path& folder, const std::string& prefix) {
  std::vector<std::filesystem::path> found;
  if (!std::filesystem::exists(folder)) return found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    const std::string head = prefix + "-";
    if (name.size() <= head.size() + 4 || !name.starts_with(head) || !name.ends_with(".png")) continue;
    const std::string_view digits = std::string_view(name).substr(head.size(), name.size() - head.size() - 4);
    if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      found.push_back(entry.path());
    }
  }
  // Named by their milliseconds, all of one length: the name order is the order they were taken.
  std::ranges::sort(found);
  return found;
}

}  // namespace kavra::e2e
