// The edge between the program and the layer. A Win32 function whose own work
// fails (memory runs out, say) returns its failure value, as Win32 does: no
// C++ exception of the layer's reaches the program. What the program's own
// callbacks throw (window procedures, timer callbacks) is the program's, and
// goes on to it unchanged through every Win32 function in between.
//
//   BOOL WINAPI PostMessageW(...) { return Guarded(FALSE, [&] { ...; return TRUE; }); }
//   CallProgram([&] { return procedure(hwnd, message, wParam, lParam); });
#pragma once

#include <exception>
#include <utility>

namespace w32layer::core {

// How deep this thread is in the layer's own code: 0 in the program, also
// inside a callback that the layer made. One thread uses the layer.
inline int g_layerDepth = 0;

inline bool InLayerCode() {
    return g_layerDepth > 0;
}

// What a program callback threw, on its way through the layer.
struct ProgramException {
    std::exception_ptr thrown;
};

class LayerScope {
  public:
    LayerScope() : calledByProgram_(g_layerDepth == 0) { ++g_layerDepth; }
    ~LayerScope() { --g_layerDepth; }
    LayerScope(const LayerScope&) = delete;
    LayerScope& operator=(const LayerScope&) = delete;
    bool CalledByProgram() const { return calledByProgram_; }

  private:
    bool calledByProgram_;
};

// Runs the body of an exported function; a failure of the layer's own gives `failure`.
template <class Result, class Body>
Result Guarded(Result failure, Body&& body) {
    LayerScope scope;
    try {
        return std::forward<Body>(body)();
    } catch (const ProgramException& program) {
        if (scope.CalledByProgram()) {
            std::rethrow_exception(program.thrown);
        }
        throw;
    } catch (const std::exception&) {
        return failure;
    }
}

// The same for a function without a result.
template <class Body>
void Guarded(Body&& body) {
    LayerScope scope;
    try {
        std::forward<Body>(body)();
    } catch (const ProgramException& program) {
        if (scope.CalledByProgram()) {
            std::rethrow_exception(program.thrown);
        }
        throw;
    } catch (const std::exception&) {
    }
}

// Calls into the program from the layer's code.
template <class Call>
decltype(auto) CallProgram(Call&& call) {
    struct Restore {
        int depth;
        ~Restore() { g_layerDepth = depth; }
    } restore{g_layerDepth};
    if (restore.depth == 0) {
        return std::forward<Call>(call)();  // not from inside the layer: nothing to mark
    }
    g_layerDepth = 0;
    try {
        return std::forward<Call>(call)();
    } catch (...) {
        throw ProgramException{std::current_exception()};
    }
}

}  // namespace w32layer::core
