// The program's entry point: hands the command line to the start-up sequence.
#include "src/main/startup.h"

int main(int argc, char **argv)
{
	return realmain(argc, argv);
}
