#pragma once

#include <vector>

// A second-order Butterworth low-pass (bilinear transform, the cut-off pre-warped), for the
// smoothed copies of a channel. Samples are taken as evenly spaced at `rate`; the ball's
// intervals vary by a few per cent, which moves the cut-off by as much and nothing else.
//
// A cut-off at or above the Nyquist frequency (rate / 2), or an unknown rate, leaves nothing
// that the filter could take away: such a filter passes every value through unchanged.
//
// A value that is no number is a gap: it comes out as one and leaves the state as it was, so
// that one bad sample does not spoil everything after it.
class tLowpass {
public:
    tLowpass() = default;
    tLowpass(double cutoff, double rate);

    bool PassesThrough() const { return pass_; }

    // Causal, one sample at a time. The first value sets the state as if the input had always
    // been that value, so a signal that starts away from 0 shows no step response.
    void Reset() { started_ = false; }
    double Step(double x);

    // Zero-phase over a whole series in place: forward, then backward from where the forward
    // pass ended (each pass started as Step starts). No lag at any frequency; the response is
    // the square of the causal one's, so the cut-off itself comes out at −6 dB, not −3 dB.
    void FilterZeroPhase(std::vector<double>& data) const;

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double z1_ = 0, z2_ = 0;
    bool started_ = false;
    bool pass_ = true;
};

// The sampling rate (1/s) from the median of the intervals between samples (a few irregular
// ones do not move it); 0 when no interval is a positive number.
double SampleRateOf(std::vector<double> intervals);
