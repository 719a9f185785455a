/*
 * Runs this folder's tests through runWidgetTests, whose result becomes the exit code.
 */
#include "tests/support/widgettestmain.h"

int main(int argc, char *argv[])
{
    return orvandel::testsupport::runWidgetTests(argc, argv);
}
