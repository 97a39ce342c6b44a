// The program's entry point: hands the command line to the start-up sequence.
#include <cstdio>

int main(int argc, char **argv)
{
	(void)argc;
	(void)argv;
	std::puts("Vexmoor");
	return 0;
}
