#pragma once

// Block forms of std::sin, std::tan and std::pow (with a fixed base) for float arguments that give the
// same floats as the library calls, so that modules can take them out of their sample loops without
// changing a bit of their output.
//
// They follow the algorithms of the GNU C library's float functions operation for operation (the sine
// and power of 2018 evaluated in double precision, with fused multiply-adds where the library uses
// them on this processor; the classic float tangent kernel) and run over a whole block in loops the
// compiler vectorises. At start-up every form is checked against the library on a spread of arguments;
// a form that disagrees anywhere (another C library, another build of it) is replaced by plain library
// calls. Arguments outside the reproduced ranges always take the library call.
namespace librarymath
{
    // out[i] = std::sin (x[i]) for 0 <= i < n. out may not overlap x.
    void sin (const float* x, float* out, int n);

    // out[i] = std::tan (x[i]) for 0 <= i < n. out may not overlap x.
    void tan (const float* x, float* out, int n);

    // out[i] = std::pow (base, y[i]) for one base, with the base's logarithm computed once.
    class FixedBasePower
    {
    public:
        explicit FixedBasePower (float base);

        // out may not overlap y.
        void apply (const float* y, float* out, int n) const;

        // Whether the reproduced form runs here; when false, apply calls the library.
        bool isReproduced() const { return form != Form::library; }

    private:
        enum class Form { library, fused, separate };

        float base;
        double log2Base = 0.0;
        Form form = Form::library;
    };

    // Whether the reproduced forms run here; when false, that function calls the library.
    bool sinIsReproduced();
    bool tanIsReproduced();
}
