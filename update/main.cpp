// vsupdate: firmware updater for a ZOVA-3 unit.
#include "desktop/startup.h"
#include "update/update_window.h"

int main(int argc, char** argv)
{
    return desktop::run_program<update::Form1>(argc, argv, "vsupdate");
}
