/*
 * Starts the program only when the command line yields no exit code.
 */
#include "app/application.h"
#include "app/commandline.h"

int main(int argc, char **argv)
{
    if (const auto answered = answerCommandLine(argc, argv))
        return *answered;
    return runProgram(argc, argv);
}
