/*
 * Keeps undo and redo stacks of snapshots with their command names, and a running byte total that
 * Add, Take, Trim and Clear keep equal to the sum of every step's size. Push starts a new branch
 * by dropping all redo steps. Undo and Redo swap the current project with the stored snapshot.
 * Trim evicts steps from the far ends while the total exceeds the limit.
 */
#include "model/UndoHistory.h"

#include <unistd.h>

#include <utility>

namespace kuvo {

namespace {
// Returned by reference when a stack is empty, so these must outlive every call.
const std::string kNone;
const CProjectSnapshot kNoSnapshot;
}  // namespace

void CUndoHistory::Push(const CFlaeche& project, std::string command) {
    CProjectSnapshot before;
    before.Take(project);
    Push(std::move(before), std::move(command));
}

void CUndoHistory::Push(CProjectSnapshot before, std::string command) {
    while (!redo_.empty()) Take(redo_);
    Add(undo_, {std::move(before), std::move(command)});
    Trim();
}

void CUndoHistory::DropNewest() {
    if (!undo_.empty()) Take(undo_);
}

bool CUndoHistory::Revert(CFlaeche& project) {
    if (undo_.empty()) return false;
    // Unlike Undo, nothing is saved for redo; the current state is lost.
    Take(undo_).snapshot.RestoreInto(project);
    return true;
}

const std::string& CUndoHistory::UndoCommand() const { return undo_.empty() ? kNone : undo_.back().command; }

const std::string& CUndoHistory::RedoCommand() const { return redo_.empty() ? kNone : redo_.back().command; }

const CProjectSnapshot& CUndoHistory::Newest() const { return undo_.empty() ? kNoSnapshot : undo_.back().snapshot; }

bool CUndoHistory::Undo(CFlaeche& project) { return StepOver(undo_, redo_, project); }

bool CUndoHistory::Redo(CFlaeche& project) { return StepOver(redo_, undo_, project); }

// The current project is saved under the same command name onto the other stack, so an Undo
// followed by a Redo comes back to where it started. Trim runs because the new snapshot can push
// the total over the limit.
bool CUndoHistory::StepOver(std::deque<Step>& from, std::deque<Step>& to, CFlaeche& project) {
    if (from.empty()) return false;
    Step step = Take(from);
    CProjectSnapshot now;
    now.Take(project);
    step.snapshot.RestoreInto(project);
    Add(to, {std::move(now), std::move(step.command)});
    Trim();
    return true;
}

void CUndoHistory::Clear() {
    undo_.clear();
    redo_.clear();
    bytes_ = 0;
}

void CUndoHistory::SetLimit(std::size_t bytes) {
    limit_ = bytes;
    Trim();
}

void CUndoHistory::Add(std::deque<Step>& to, Step step) {
    bytes_ += step.snapshot.Bytes() + step.command.size();
    to.push_back(std::move(step));
}

CUndoHistory::Step CUndoHistory::Take(std::deque<Step>& from) {
    Step step = std::move(from.back());
    from.pop_back();
    // Subtracts the same sum that Add counted; the snapshot does not change while it sits in a
    // stack.
    bytes_ -= step.snapshot.Bytes() + step.command.size();
    return step;
}

void CUndoHistory::Trim() {
    // The oldest undo step first, then the redo step furthest away: the
    // steps next to the present are the ones a user reaches for.
    while (bytes_ > limit_ && undo_.size() + redo_.size() > 1) {
        // Redo steps are evicted only once undo is down to one step. The loop never removes the
        // last remaining step, even when that step alone exceeds the limit.
        std::deque<Step>& from = undo_.size() > 1 || redo_.empty() ? undo_ : redo_;
        Step& oldest = from.front();
        bytes_ -= oldest.snapshot.Bytes() + oldest.command.size();
        from.pop_front();
    }
}

std::size_t DefaultUndoLimit() {
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    // Falls back to 1 GiB when the memory size is unknown. Otherwise a quarter of physical memory:
    // 1048576 pages of 4096 bytes give 262144 × 4096 = 1 GiB.
    if (pages <= 0 || size <= 0) return std::size_t{1} << 30;
    return static_cast<std::size_t>(pages) / 4 * static_cast<std::size_t>(size);
}

}  // namespace kuvo
