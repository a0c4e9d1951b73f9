// The analyzer program.
#include "analyzer/app/Program.h"

int main(int argc, char** argv) { return kalvo::RunOscilan(argc, argv); }
