/*
 * Hands the whole program, from start-up to exit status, to runMonitor.
 */
#include "monitorapp.h"

int main(int argc, char **argv)
{
    return zpv::runMonitor(argc, argv);
}
