// The program's entry. It reads no command-line argument.
#include "vintrelomain.h"

int main(int argc, char* argv[]) {
    return vintreloMain(argc, argv);
}
