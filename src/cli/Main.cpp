#include <iostream>

#include "cli/Cli.h"
#include "rtl/FileSystem.h"

int main(int argc, char** argv) {
  rtl::AllowManyOpenFiles();
  return cli::RunCli(argc, argv, std::cout, std::cerr);
}
