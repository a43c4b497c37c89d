/*
 * Starts the program by handing the command line to runSkyloft and returning its exit code.
 */
#include "skyloftapp.h"

int main(int argc, char **argv)
{
    return zpv::skyloft::runSkyloft(argc, argv);
}
