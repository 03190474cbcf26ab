#pragma once
// How every window runs a core operation: the controls' values into its form struct, the
// operation, the struct back into the controls.
#include <type_traits>

#include "store/result.h"

namespace tw::ui {

/// @brief A window over a form struct: it copies its controls out and in around each core
/// operation. The operation tells the user of every refusal and failure itself (messenger(),
/// show_failure), so the window only decides what happens on screen next.
class FormWindow {
  public:
    virtual ~FormWindow() = default;

  protected:
    /// The controls' values into the form struct.
    virtual void copy_out() {}
    /// The form struct into the controls.
    virtual void copy_in() {}

    /// Runs `operation` between copy_out and copy_in. True unless it returned a failed Result:
    /// a window that closes or moves the focus on success asks; one that does the same either
    /// way does not, since the user was told.
    template <typename Operation>
    bool run(Operation&& operation) {
        copy_out();
        return shown(operation);
    }
    /// The same without copy_out, where the form alone decides what the controls show: the
    /// window opens (they hold nothing yet), or what they hold is to be dropped.
    template <typename Operation>
    bool load(Operation&& operation) {
        return shown(operation);
    }

  private:
    template <typename Operation>
    bool shown(Operation& operation) {
        bool ok = true;
        if constexpr (std::is_void_v<std::invoke_result_t<Operation&>>) {
            operation();
        } else {
            static_assert(std::is_same_v<std::invoke_result_t<Operation&>, Result>,
                          "a core operation returns Result or nothing");
            ok = operation().ok();
        }
        copy_in();
        return ok;
    }
};

}  // namespace tw::ui
