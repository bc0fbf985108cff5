// The benchmark program's entry: Google Benchmark's own, or the start-up's process of the start-up
// bars (bench/startup_run.hpp) when started with its flag.
//
// The report is the table alone: the program's log (the benchmarks log in to game worlds thousands
// of times) goes to a file beside the benchmark program, and the windowing library gets a private
// runtime folder of its own, so that it does not complain about a missing one on every window.

#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>

#include "bench/startup_run.hpp"
#include "core/log.hpp"

namespace {

// Info and above, as an unconfigured program logs, written to a file instead of standard error.
class FileSink final : public kavra::log::Sink {
 public:
  explicit FileSink(std::FILE* file) : file_(file) {}
  ~FileSink() override { std::fclose(file_); }
  bool enabled(kavra::log::Level level, std::string_view) const override { return level >= kavra::log::Level::Info; }
  void write(kavra::log::Level level, std::string_view target, std::string_view message) override {
    const std::string line = kavra::log::format_record(std::chrono::system_clock::now(), level, target, message);
    std::lock_guard lock(mutex_);
    std::fwrite(line.data(), 1, line.size(), file_);
  }
  void flush() override {
    std::lock_guard lock(mutex_);
    std::fflush(file_);
  }

 private:
  std::mutex mutex_;
  std::FILE* file_;
};

// kavra_bench.log beside the program; standard error stays the sink when the file cannot be made.
void log_to_file() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return;
  const std::filesystem::path path = self.parent_path() / "kavra_bench.log";
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return;
  kavra::log::set_sink(std::make_shared<FileSink>(file));
  std::fprintf(stderr, "The program's log: %s\n", path.c_str());
}

// A runtime folder must belong to the user and be closed to everyone else; without one (as in a
// shell that was never logged in), a private folder made here stands in for the run.
bool usable_runtime_dir(const char* path) {
  struct stat st {};
  return path != nullptr && *path == '/' && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & 0777) == 0700;
}

class PrivateRuntimeDir {
 public:
  PrivateRuntimeDir() {
    if (usable_runtime_dir(std::getenv("XDG_RUNTIME_DIR"))) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "kavra-bench-runtime-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;  // made with mode 0700
    path_ = pattern;
    ::setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
  }
  ~PrivateRuntimeDir() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  PrivateRuntimeDir(const PrivateRuntimeDir&) = delete;
  PrivateRuntimeDir& operator=(const PrivateRuntimeDir&) = delete;

 private:
  std::string path_;
};

}  // namespace

int main(int argc, char** argv) {
  // The start-up's process inherits the runtime folder, and its output goes to a file of its own.
  if (argc > 1 && std::string_view(argv[1]) == kavra::bench::k_startup_child_flag) {
    return kavra::bench::startup_child_main(argc, argv);
  }
  const PrivateRuntimeDir runtime_dir;
  log_to_file();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  kavra::log::flush();
  return 0;
}
