#pragma once

#include <vector>

#include "model/channels.h"
#include "model/record_view.h"

// A record in plain doubles, in the order appended: the rules that read a record view (export,
// statistics) are held against values that a tRecord, which keeps floats, could not hold, and
// a tRecord's export is compared with the one of the very doubles it was given.
class tPlainRecord : public tRecordView {
public:
    int Count() const override { return int(times_.size()); }
    double Time(int index) const override { return times_[size_t(index)]; }
    double Value(int channel, int index) const override { return values_[channel][size_t(index)]; }
    void Append(double time, const double (&values)[kChannelCount]) {
        times_.push_back(time);
        for (int k = 0; k < kChannelCount; ++k) values_[k].push_back(values[k]);
    }

private:
    std::vector<double> times_;
    std::vector<double> values_[kChannelCount];
};
