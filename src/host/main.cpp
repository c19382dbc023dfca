/*
 * Hands the arguments to run_program and returns its result as the exit code.
 */
#include "host/Program.h"

int main(int argc, char** argv) { return lumora::host::run_program(argc, argv); }
