#include "analysis/fit_solver.h"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_linalg.h>
#include <gsl/gsl_multifit_nlinear.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr size_t kMaxIterations = 200;
// GSL's tests, relative to the parameters and to the cost; they end a fit of clean data, where
// the test in standard errors below asks for the last bit.
constexpr double kXTolerance = 1e-10;
constexpr double kGTolerance = 1e-10;
constexpr double kFTolerance = 0;

// The curve and its Jacobian over the scaled samples. The solver asks for the Jacobian at the
// point whose residuals it has just accepted, so the model keeps the exponentials and sines of
// its last evaluation and the Jacobian costs no transcendental function again.
class tModel {
public:
    tModel(tFitKind kind, const tScaledSeries& s)
        : kind_(kind), s_(s), a_(s.Count()), b_(kind == tFitKind::Exponential ? 0 : s.Count()) {}

    int Residuals(const gsl_vector* x, gsl_vector* f);
    int Jacobian(const gsl_vector* x, gsl_matrix* j);

private:
    bool Damped() const { return kind_ == tFitKind::DampedSine; }
    void EvaluateAt(const gsl_vector* x);

    tFitKind kind_;
    const tScaledSeries& s_;
    std::vector<double> a_;  // sines: e^(−rate·u)·sin θ; exponential: e^(−rate·u)
    std::vector<double> b_;  // sines: e^(−rate·u)·cos θ
    std::vector<double> at_;
};

void tModel::EvaluateAt(const gsl_vector* x) {
    const size_t p = x->size;
    bool same = at_.size() == p;
    for (size_t k = 0; same && k < p; ++k) same = at_[k] == gsl_vector_get(x, k);
    if (same) return;
    at_.assign(p, 0);
    for (size_t k = 0; k < p; ++k) at_[k] = gsl_vector_get(x, k);
    const size_t n = s_.Count();
    if (kind_ == tFitKind::Exponential) {
        const double rate = at_[1];
        for (size_t i = 0; i < n; ++i) a_[i] = std::exp(-rate * s_.u[i]);
        return;
    }
    const double w = 2 * kPi * at_[1], phase = at_[2], rate = Damped() ? at_[3] : 0;
    for (size_t i = 0; i < n; ++i) {
        const double u = s_.u[i], theta = w * u + phase;
        const double e = rate == 0 ? 1 : std::exp(-rate * u);
        a_[i] = e * std::sin(theta);
        b_[i] = e * std::cos(theta);
    }
}

int tModel::Residuals(const gsl_vector* x, gsl_vector* f) {
    EvaluateAt(x);
    const double amplitude = at_[0], offset = at_.back();
    const std::vector<double>& y = *s_.y;
    bool finite = true;
    for (size_t i = 0; i < s_.Count(); ++i) {
        const double r = amplitude * a_[i] + offset - y[i];
        finite = finite && std::isfinite(r);
        f->data[i * f->stride] = r;
    }
    return finite ? GSL_SUCCESS : GSL_EDOM;
}

int tModel::Jacobian(const gsl_vector* x, gsl_matrix* j) {
    EvaluateAt(x);
    const double amplitude = at_[0];
    for (size_t i = 0; i < s_.Count(); ++i) {
        double* row = j->data + i * j->tda;
        const double u = s_.u[i];
        if (kind_ == tFitKind::Exponential) {
            row[0] = a_[i];
            row[1] = -u * amplitude * a_[i];
            row[2] = 1;
            continue;
        }
        row[0] = a_[i];
        row[1] = amplitude * b_[i] * 2 * kPi * u;
        row[2] = amplitude * b_[i];
        if (Damped()) row[3] = -u * amplitude * a_[i];
        row[Damped() ? 4 : 3] = 1;
    }
    return GSL_SUCCESS;
}

int ResidualsOf(const gsl_vector* x, void* model, gsl_vector* f) {
    return static_cast<tModel*>(model)->Residuals(x, f);
}

int JacobianOf(const gsl_vector* x, void* model, gsl_matrix* j) {
    return static_cast<tModel*>(model)->Jacobian(x, j);
}

using tWorkspace =
    std::unique_ptr<gsl_multifit_nlinear_workspace, void (*)(gsl_multifit_nlinear_workspace*)>;

// JᵀJ and the gradient g = Jᵀf at the solver's position, in one pass over the rows of J.
struct tNormalEquations {
    size_t p = 0;
    double a[5][5] = {};
    double g[5] = {};
    double cost = 0;  // ½‖f‖²
};

tNormalEquations NormalEquations(gsl_multifit_nlinear_workspace* w) {
    const gsl_matrix* j = gsl_multifit_nlinear_jac(w);
    const gsl_vector* f = gsl_multifit_nlinear_residual(w);
    tNormalEquations e;
    e.p = j->size2;
    for (size_t i = 0; i < j->size1; ++i) {
        const double* row = j->data + i * j->tda;
        const double r = f->data[i * f->stride];
        for (size_t k = 0; k < e.p; ++k) {
            e.g[k] += row[k] * r;
            for (size_t l = 0; l <= k; ++l) e.a[k][l] += row[k] * row[l];
        }
        e.cost += 0.5 * r * r;
    }
    for (size_t k = 0; k < e.p; ++k)
        for (size_t l = k + 1; l < e.p; ++l) e.a[k][l] = e.a[l][k];
    return e;
}

// The solver stops without a single step when its start is already the solution to the last
// bit, which clean data can give; that is a solution only if the gradient there is nil.
bool AtStationaryPoint(gsl_multifit_nlinear_workspace* w) {
    const tNormalEquations e = NormalEquations(w);
    const gsl_vector* x = gsl_multifit_nlinear_position(w);
    double norm = 0;
    for (size_t k = 0; k < e.p; ++k)
        norm = std::max(norm, std::abs(e.g[k]) * std::max(1.0, std::abs(gsl_vector_get(x, k))));
    return norm <= 1e-8 * std::max(e.cost, 1.0);
}

// JᵀJ scaled to a unit diagonal (a correlation matrix, whatever the data's unit) and
// factorised. Its Cholesky pivots say how far each column of J stands from the ones before it;
// one at the level of rounding means the data do not determine that parameter.
struct tScaledFactor {
    gsl_matrix_view l;
    double scale[5];
};

bool FactorScaled(tNormalEquations& e, tScaledFactor& f) {
    for (size_t k = 0; k < e.p; ++k) {
        if (!(e.a[k][k] > 0) || !std::isfinite(e.a[k][k])) return false;
        f.scale[k] = 1 / std::sqrt(e.a[k][k]);
    }
    for (size_t k = 0; k < e.p; ++k)
        for (size_t l = 0; l < e.p; ++l) e.a[k][l] *= f.scale[k] * f.scale[l];
    f.l = gsl_matrix_view_array_with_tda(&e.a[0][0], e.p, e.p, 5);
    if (gsl_linalg_cholesky_decomp1(&f.l.matrix) != GSL_SUCCESS) return false;
    for (size_t k = 0; k < e.p; ++k)
        if (!(std::pow(gsl_matrix_get(&f.l.matrix, k, k), 2) > 1e-10)) return false;
    return true;
}

// The cost that a full Gauss-Newton step would still remove, gᵀ(JᵀJ)⁻¹g, over the residual
// variance is the squared distance to the solution counted in standard errors. Within a few
// hundredths of a standard error no further iteration changes a digit worth reporting; GSL's
// own tests, relative to the parameters' size, ask for two or three more passes over an hour
// of samples, and for a dozen more where the curve does not match the data (a sine fitted to a
// damped swing converges only linearly).
bool CloseToTheSolution(gsl_multifit_nlinear_workspace* w, size_t n) {
    tNormalEquations e = NormalEquations(w);
    tScaledFactor f;
    if (!FactorScaled(e, f)) return false;
    double d[5];
    for (size_t k = 0; k < e.p; ++k) d[k] = e.g[k] * f.scale[k];
    gsl_vector_view dv = gsl_vector_view_array(d, e.p);
    if (gsl_linalg_cholesky_svx(&f.l.matrix, &dv.vector) != GSL_SUCCESS) return false;
    double remaining = 0;
    for (size_t k = 0; k < e.p; ++k) remaining += e.g[k] * f.scale[k] * d[k];
    const double variance = 2 * e.cost / static_cast<double>(n - e.p);
    return remaining <= 1e-3 * variance;
}

bool Converge(gsl_multifit_nlinear_workspace* w, size_t n) {
    for (size_t iteration = 0; iteration < kMaxIterations; ++iteration) {
        const int status = gsl_multifit_nlinear_iterate(w);
        // No step lowered the cost. After progress GSL has reset its damping and tries again.
        if (status == GSL_ENOPROG && iteration == 0) return AtStationaryPoint(w);
        if (status != GSL_SUCCESS && status != GSL_ENOPROG) return false;
        int info = 0;
        if (gsl_multifit_nlinear_test(kXTolerance, kGTolerance, kFTolerance, &info, w) ==
            GSL_SUCCESS)
            return true;
        if (CloseToTheSolution(w, n)) return true;
    }
    return false;
}

// Standard errors from (JᵀJ)⁻¹·χ²/(n − p). GSL's own covariance (a pivoted QR of J) gives the
// same numbers but copies and factorises the whole Jacobian: a fifth of a fit's time over an
// hour of samples.
bool StandardErrors(gsl_multifit_nlinear_workspace* w, size_t n, tSolvedFit& solved) {
    tNormalEquations e = NormalEquations(w);
    tScaledFactor f;
    if (!FactorScaled(e, f) || gsl_linalg_cholesky_invert(&f.l.matrix) != GSL_SUCCESS) return false;
    solved.ssRes = 2 * e.cost;
    const double variance = solved.ssRes / static_cast<double>(n - e.p);
    solved.se.resize(e.p);
    for (size_t k = 0; k < e.p; ++k) {
        const double c = gsl_matrix_get(&f.l.matrix, k, k) * f.scale[k] * f.scale[k];
        if (!(c > 0) || !std::isfinite(c)) return false;
        solved.se[k] = std::sqrt(c * variance);
    }
    return std::isfinite(solved.ssRes);
}

}  // namespace

tSolvedFit SolveNonlinear(tFitKind kind, const tScaledSeries& s, const std::vector<double>& start) {
    SilenceGslErrors();
    tSolvedFit solved;
    const size_t n = s.Count(), p = start.size();
    if (n <= p) return solved;
    tModel model(kind, s);
    gsl_multifit_nlinear_fdf fdf{};
    fdf.f = ResidualsOf;
    fdf.df = JacobianOf;
    fdf.fvv = nullptr;
    fdf.n = n;
    fdf.p = p;
    fdf.params = &model;
    gsl_multifit_nlinear_parameters parameters = gsl_multifit_nlinear_default_parameters();
    parameters.trs = gsl_multifit_nlinear_trs_lm;
    parameters.solver = gsl_multifit_nlinear_solver_cholesky;
    tWorkspace w(gsl_multifit_nlinear_alloc(gsl_multifit_nlinear_trust, &parameters, n, p),
                 gsl_multifit_nlinear_free);
    if (!w) return solved;
    gsl_vector_const_view x0 = gsl_vector_const_view_array(start.data(), p);
    if (gsl_multifit_nlinear_init(&x0.vector, &fdf, w.get()) != GSL_SUCCESS) return solved;
    if (!Converge(w.get(), n)) return solved;
    const gsl_vector* x = gsl_multifit_nlinear_position(w.get());
    solved.x.assign(x->data, x->data + p);
    if (!std::all_of(solved.x.begin(), solved.x.end(), [](double v) { return std::isfinite(v); }))
        return solved;
    solved.ok = StandardErrors(w.get(), n, solved);
    return solved;
}
