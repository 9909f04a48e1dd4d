// Runs the command-line front end in-process and captures what it prints.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/main_cli.h"

namespace corvanto {

namespace testing_support {

struct CliRun {
  int Code = -1;
  std::string Out;
  std::string Err;
};

// The exit code, standard output and standard error of `corvanto args...`.
inline CliRun RunCliCaptured(const std::vector<std::string>& args) {
  CliRun r;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  r.Code = RunCli(args);
  r.Out = testing::internal::GetCapturedStdout();
  r.Err = testing::internal::GetCapturedStderr();
  return r;
}

} // namespace testing_support

} // namespace corvanto
