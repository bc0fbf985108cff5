#!/usr/bin/env python3
"""scripts/test-only-functions run on small source trees written here: a tree whose functions the
program calls passes silently, and a planted twin (a function that only a test calls) is named with
its file and line, as is a helper that only such a twin calls. Virtual overrides, constructors,
functions handed on by name and functions that a source configured by the build calls are left
alone.

    test_only_functions_test.py <source root>
"""

import pathlib
import subprocess
import sys
import tempfile

CHECK = pathlib.Path(sys.argv[1]) / "scripts" / "test-only-functions"

# The program: a header and a source of app/, and the program's entry point.
HEADER = """#pragma once
#include <string>
namespace demo {
struct Shape {
  Shape();
  virtual ~Shape() = default;
  virtual int area() const = 0;
};
struct Square : Shape {
  int area() const override { return 4; }
};
std::string digits(std::string_view text);
int twice(int value);
%s
}  // namespace demo
"""

SOURCE = """#include "app/demo.hpp"
namespace demo {
Shape::Shape() {}
std::string digits(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c >= '0' && c <= '9') out += c;
  }
  return out;
}
int twice(int value) { return value * 2; }
%s
}  // namespace demo
"""

MAIN = """#include "app/demo.hpp"
int apply(int (*f)(int), int v) { return f(v); }
int main() {
  demo::Square square;
  const std::string text = demo::digits("a1");  // a comment naming only_tested(
  return apply(&demo::twice, square.area()) + static_cast<int>(text.size());
}
"""

TEST = """#include "app/demo.hpp"
TEST(Demo, Digits) { EXPECT_EQ(demo::digits("1"), "1"); }
%s
"""

CASES = [
    # (name, extra declarations, extra definitions, extra test code, expected lines)
    ("every function is the program's", "", "", "", []),
    (
        "a twin only a test calls",
        "std::string only_tested(std::string_view text);",
        'std::string only_tested(std::string_view text) {\n  return std::string(text) + "!";\n}',
        'TEST(Demo, Twin) { EXPECT_EQ(demo::only_tested("a"), "a!"); }',
        ["app/demo.cpp:12: only_tested() is called only by tests/demo_test.cpp"],
    ),
    (
        "a helper only the twin calls",
        "int helper(int v);\nint twin(int v);",
        "int helper(int v) { return v + 1; }\nint twin(int v) { return helper(v) * 3; }",
        "TEST(Demo, Twin) { EXPECT_EQ(demo::twin(1), 6); }",
        [
            "app/demo.cpp:12: helper() is called only by the listed twin()",
            "app/demo.cpp:13: twin() is called only by tests/demo_test.cpp",
        ],
    ),
    (
        "a source the build configures is the program's",
        "int configured(int v);",
        "int configured(int v) { return v; }",
        "TEST(Demo, Configured) { EXPECT_EQ(demo::configured(2), 2); }",
        [],
    ),
    (
        "a benchmark is not the program either",
        "int measured(int v);",
        "int measured(int v) { return v; }",
        "",
        ["app/demo.cpp:12: measured() is called only by bench/demo_bench.cpp"],
    ),
]


# A seam listed in the script's table (core/channel.hpp's recv_timeout) that only tests call is left
# out; the same name in another file is not a seam.
SEAM = """#pragma once
namespace demo {
inline int recv_timeout(int v) { return v; }
}  // namespace demo
"""


def seam_case(root: pathlib.Path, where: str) -> list[str]:
    (root / where).parent.mkdir(parents=True, exist_ok=True)
    (root / where).write_text(SEAM, encoding="utf-8")
    (root / "tests" / "seam_test.cpp").write_text(
        "TEST(Seam, Waits) { EXPECT_EQ(demo::recv_timeout(1), 1); }\n", encoding="utf-8"
    )
    run = subprocess.run([sys.executable, str(CHECK), str(root)], capture_output=True, text=True, check=False)
    return [line for line in run.stdout.splitlines() if "recv_timeout" in line]


def main() -> int:
    failures = 0
    for where, named in (("core/channel.hpp", False), ("core/other.hpp", True)):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            (root / "tests").mkdir()
            lines = seam_case(root, where)
        if bool(lines) != named:
            failures += 1
            print(f"seam in {where}: expected {'a line' if named else 'silence'}, got {lines}")
        else:
            print(f"seam in {where}: ok")
    for name, declarations, definitions, tests, expected in CASES:
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            for sub in ("app", "tests", "bench"):
                (root / sub).mkdir()
            (root / "app" / "demo.hpp").write_text(HEADER % declarations, encoding="utf-8")
            (root / "app" / "demo.cpp").write_text(SOURCE % definitions, encoding="utf-8")
            (root / "app" / "main.cpp").write_text(MAIN, encoding="utf-8")
            (root / "tests" / "demo_test.cpp").write_text(TEST % tests, encoding="utf-8")
            if "configured" in definitions:
                (root / "app" / "trust.cpp.in").write_text(
                    '#include "app/demo.hpp"\nint trust() { return demo::configured(@WORD@); }\n', encoding="utf-8"
                )
            bench = "int run() { return demo::measured(3); }\n" if "measured" in definitions else ""
            (root / "bench" / "demo_bench.cpp").write_text(bench, encoding="utf-8")
            run = subprocess.run(
                [sys.executable, str(CHECK), str(root)], capture_output=True, text=True, check=False
            )
        lines = run.stdout.splitlines()
        want_code = 1 if expected else 0
        if lines != expected or run.returncode != want_code or run.stderr:
            failures += 1
            print(f"{name}: expected {expected} (exit {want_code}), got {lines} (exit {run.returncode})")
            if run.stderr:
                print(run.stderr)
        else:
            print(f"{name}: ok")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
