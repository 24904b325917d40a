// Corvane: the player's program.
#include "corvane/mainwnd/RoadlensApp.h"

int main(int argc, char **argv)
{
    PrepareApplicationEnvironment();
    CRoadlensApp app(argc, argv);
    return app.InitInstance();
}
