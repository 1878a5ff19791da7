/*
 * Keeps one process-wide oAppFlags, created on first use and shared by all callers.
 */
#include "doc/Ui.h"

namespace kuvo {

oAppFlags& AppFlags() {
    static oAppFlags flags;
    return flags;
}

}  // namespace kuvo
