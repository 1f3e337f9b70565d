#ifndef TALVO_SIMULATION_UIACCELERATIONSIMULATION_H
#define TALVO_SIMULATION_UIACCELERATIONSIMULATION_H

#include "UIKit/UIAccelerometer.h"

// One simulated sample; the simulator refills the same object for every
// datagram, so a delegate that keeps values copies them.
class UIAccelerationSimulation : public UIAcceleration {
public:
    UIAccelerationSimulation() : UIAcceleration(0, 0, 0, 0) {}
    UIAccelerationSimulation* initWithTimestampXYZ(double timestamp, double x, double y, double z) {
        refill(x, y, z, timestamp);
        return this;
    }
    const char* className() const override { return "UIAccelerationSimulation"; }
};

#endif
