#pragma once

// std::tanh over a block, in place, giving the same floats as the C library's tanhf. On x86 the
// library's algorithm (glibc's single-precision tanh, the fdlibm one: tanh from expm1, expm1 by a
// reduction to |r| <= ln2 / 2 and a rational form) is recomputed with the same float operations for
// four values at a time, every case of the algorithm worked out in each lane and the lane's own
// picked, which costs a fraction of the library calls. A test holds it to std::tanh over a spread of
// floats, so that a C library with another tanhf is noticed; elsewhere the library is called.
namespace moduledsp
{
    void libraryTanh (float* values, int numValues);
}
