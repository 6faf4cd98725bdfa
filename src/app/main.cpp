/*
 * Creates the application object, then returns what runlexitally returns as the exit code.
 */
#include "lexitallyU.h"
#include "platform/application.h"

int main(int argc, char** argv) {
  // Constructed before runlexitally runs, and lives until main returns.
  platform::TApplication app(argc, argv);
  return runlexitally();
}
