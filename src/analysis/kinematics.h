#pragma once

#include "model/channels.h"

class tRecord;

// The motion quantities behind the built-in derived channels, computed a batch of samples at
// a time. While measuring they ride on every chunk the drain appends, and have to cost a small
// share of its decoding: the angles' sines and cosines and the rotation run in single
// precision, several samples per instruction. That is the precision the channels are kept in
// anyway (float columns); only the velocities, which add up errors, are summed in double.

// Sine and cosine of an angle in degrees, to about 2e-7; NaN for an angle that is no number.
void SinCosDegrees(double degrees, double& sine, double& cosine);

// The acceleration in the earth frame without gravity: R·a − (0, 0, g) with
// R = Rz(фz)·Ry(фy)·Rx(фx) (angles in degrees; see BodyRotation) and g = 9.81 m/s². The ball at
// rest reads +g along its up axis, so that a ball lying still at any angle gives 0.
void LinearAcceleration(const double (&acceleration)[3], const double (&angles)[3],
                        double (&linear)[3]);

constexpr int kKinematicsBatch = 256;

// Up to kKinematicsBatch consecutive samples of a record and what is made of them. The results
// go where `linear` and `velocity` point: straight into the channels' columns for the channels
// shown, into the batch's own room for the others (the velocity needs the linear acceleration
// whether it is shown or not).
struct tKinematicsBatch {
    float value[kChannelCount][kKinematicsBatch];  // ax … фz
    double time[kKinematicsBatch];
    float* linear[3] = {room[0], room[1], room[2]};
    float* velocity[3] = {room[3], room[4], room[5]};  // NaN where a sample has none
    float room[6][kKinematicsBatch];
    bool tameAngles = false;  // Read found every angle within a few turns: the fast sines do

    // Samples [first, first + n): the accelerations and angles, the rates with `rates`, the
    // times with `times`.
    void Read(const tRecord& record, int first, int n, bool rates, bool times);
    // linear[][0, n) from the values.
    void Linear(int n);
};

// out[i] = √(x[i]² + y[i]² + z[i]²) for i < n, four at a time where the processor can.
void Lengths(const float* x, const float* y, const float* z, int n, float* out);

// The velocity integrated sample by sample from the origin, in either direction, by
// trapezoids of the linear acceleration. A sample without an acceleration (or a time) gets no
// velocity and is passed over.
class tVelocityIntegral {
public:
    // The origin: sample i of the batch, at velocity 0.
    void Start(tKinematicsBatch& batch, int i);
    // Samples begin, begin + step, … up to (not including) end; step is +1 or −1.
    void Run(tKinematicsBatch& batch, int begin, int end, int step);

private:
    bool have_ = false;
    double t_ = 0;
    double a_[3] = {};
    double v_[3] = {};
};
