// The recorder program.
#include "recorder/app/Program.h"

int main(int argc, char** argv) { return kalvo::RunVantrel(argc, argv); }
