#pragma once
// The undo and redo steps of one project. Each step is the whole project as
// it was on one side of a command, packed, under the command's name. All
// steps together stay within a memory bound; the oldest step goes first.
#include <cstddef>
#include <deque>
#include <limits>
#include <string>

#include "model/Snapshot.h"

namespace kuvo {

class CUndoHistory {
public:
    static constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

    // Before a command changes the project: keeps it as it is, under the
    // command's name (code page 1252). The redo steps go.
    void Push(const CFlaeche& project, std::string command);
    void Push(CProjectSnapshot before, std::string command);
    // Takes the newest step back without touching the project: the command
    // it was taken for changed nothing after all.
    void DropNewest();
    // Puts the project back as the newest step kept it and forgets that
    // step, with no redo: a command that failed half way.
    bool Revert(CFlaeche& project);

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // The name of the command Undo or Redo would take back or do again; ""
    // when there is none.
    const std::string& UndoCommand() const;
    const std::string& RedoCommand() const;
    // The project as it was before the newest command; the project as it is
    // becomes the first redo step.
    bool Undo(CFlaeche& project);
    // The project as it was after the command last undone.
    bool Redo(CFlaeche& project);

    void Clear();
    // All steps together take no more than `bytes`; the newest step is kept
    // whatever its size, so that the last command can always be undone.
    void SetLimit(std::size_t bytes);
    std::size_t Limit() const { return limit_; }
    std::size_t Bytes() const { return bytes_; }
    int UndoSteps() const { return static_cast<int>(undo_.size()); }
    // The project the newest undo step keeps, for a look at it; an empty
    // one when there is no step.
    const CProjectSnapshot& Newest() const;
    int RedoSteps() const { return static_cast<int>(redo_.size()); }

private:
    struct Step {
        CProjectSnapshot snapshot;
        std::string command;
    };
    // The project as the newest step of `from` keeps it; the project as it
    // was becomes the newest step of `to`, under the same command.
    bool StepOver(std::deque<Step>& from, std::deque<Step>& to, CFlaeche& project);
    void Add(std::deque<Step>& to, Step step);
    Step Take(std::deque<Step>& from);
    void Trim();

    std::deque<Step> undo_, redo_;  // the newest at the back
    std::size_t limit_ = kNoLimit;
    std::size_t bytes_ = 0;
};

// A quarter of the machine's memory: the bound of the undo steps unless the
// settings name one.
std::size_t DefaultUndoLimit();

}  // namespace kuvo
