// Corvane: the player's program.
#include "corvane/app/RoadlensApp.h"

int main(int argc, char **argv)
{
    PrepareApplicationEnvironment();
    CRoadlensApp app(argc, argv);
    return app.InitInstance();
}
