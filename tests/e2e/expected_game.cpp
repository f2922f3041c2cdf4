// Plays clicks through the rules and the computer player the way the game
// window does, and prints every position the window must show, so the
// end-to-end scripts know what each screenshot should hold.
//
//   e2e_expected opening             the opening position
//   e2e_expected play R,C R,C ...    the given clicks, one game step each
//   e2e_expected first               clicks the first marked square in reading
//                                    order until the first result
//   e2e_expected search-pass N       of the games that pick a marked square at
//                                    random with seeds 1..N, the shortest one
//                                    that has a pass notice, as its clicks
//
// Output, one event a line (boards in the tests' notation, the 8 rows joined
// by '/': '.' empty, 'H' human, 'C' computer, '*' marked):
//   click R C        the human clicks (R, C)
//   pending BOARD    the human's move is on the board, the reply not yet
//   reply BOARD      the computer has answered and the marks are back
//   pass BOARD       the pass notice was shown; the computer's extra move
//   result TEXT      a result box with that text, BOARD the final position:
//   final BOARD      written before the result line
//   opening BOARD    the new game after a result
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "board_text.h"
#include "game_texts.h"
#include "rules/board_rules.h"

namespace {

struct Square {
    std::int32_t row;
    std::int32_t column;
};

struct Event {
    std::string kind;
    std::string text;  // board, click "R C" or result text
};

// The tests' board notation on one line: the rows joined by '/'.
std::string BoardText(const Board& board) {
    std::string text;
    for (std::int32_t row = 0; row < 8; ++row) {
        if (row > 0) {
            text += '/';
        }
        for (std::int32_t column = 0; column < 8; ++column) {
            text += CellSymbol(board.cells[row * 8 + column]);
        }
    }
    return text;
}

// The game's texts are ASCII.
std::string Narrow(const wchar_t* text) {
    std::string narrow;
    for (; *text != 0; ++text) {
        narrow += static_cast<char>(*text);
    }
    return narrow;
}

// The box the turn checks raise for a finished game. A game that stops with
// both sides on the board and squares left is decided by the counts too.
std::string ResultText(const Board& board) {
    std::int32_t humanCount = 0;
    std::int32_t computerCount = 0;
    for (const std::int32_t cell : board.cells) {
        humanCount += cell == CellHuman ? 1 : 0;
        computerCount += cell == CellComputer ? 1 : 0;
    }
    if (board.boardFull && computerCount < humanCount) {
        return Narrow(game_texts::kWin);
    }
    if (computerCount == 0) {
        return Narrow(game_texts::kWin);
    }
    if (board.boardFull) {
        return computerCount == humanCount ? Narrow(game_texts::kDraw) : Narrow(game_texts::kLose);
    }
    if (humanCount == 0) {
        return Narrow(game_texts::kLose);
    }
    if (humanCount > computerCount) {
        return Narrow(game_texts::kWin);
    }
    return humanCount == computerCount ? Narrow(game_texts::kDraw) : Narrow(game_texts::kLose);
}

class Game {
  public:
    Game() { board_.Reset(); }

    const Board& board() const { return board_; }
    const std::vector<Event>& events() const { return events_; }
    bool finished() const { return finished_; }
    bool hadPass() const { return hadPass_; }

    std::vector<Square> MarkedSquares() const {
        std::vector<Square> squares;
        for (std::int32_t index = 0; index < 64; ++index) {
            if (board_.cells[index] == CellLegal) {
                squares.push_back({index / 8, index % 8});
            }
        }
        return squares;
    }

    // One click and everything that follows it until the human may click
    // again or the game has ended. False when the square holds no mark.
    bool Click(Square square) {
        std::int32_t& cell = board_.cells[square.row * 8 + square.column];
        if (cell != CellLegal) {
            return false;
        }
        Add("click", std::to_string(square.row) + " " + std::to_string(square.column));
        cell = CellHuman;
        board_.ApplyMove(square.row, square.column);
        board_.UpdateStatus();
        Add("pending", BoardText(board_));
        if (!board_.gameOver) {
            board_.PlayComputerMove();
            board_.MarkHumanMoves();
            Add("reply", BoardText(board_));
        }
        RunChecks();
        return true;
    }

  private:
    void Add(const char* kind, std::string text) { events_.push_back({kind, std::move(text)}); }

    void RunChecks() {
        for (;;) {
            if (board_.gameOver) {
                Add("final", BoardText(board_));
                Add("result", ResultText(board_));
                board_.Reset();
                Add("opening", BoardText(board_));
                finished_ = true;
                return;
            }
            if (!board_.humanMustPass) {
                return;
            }
            hadPass_ = true;
            board_.PlayComputerMove();
            board_.MarkHumanMoves();
            Add("pass", BoardText(board_));
        }
    }

    Board board_{};
    std::vector<Event> events_;
    bool finished_ = false;
    bool hadPass_ = false;
};

void Print(const std::vector<Event>& events) {
    for (const Event& event : events) {
        std::printf("%s %s\n", event.kind.c_str(), event.text.c_str());
    }
}

std::optional<Square> ParseSquare(const char* text) {
    int row = -1;
    int column = -1;
    char tail = 0;
    if (std::sscanf(text, "%d,%d%c", &row, &column, &tail) != 2 || row < 0 || row > 7 ||
        column < 0 || column > 7) {
        return std::nullopt;
    }
    return Square{row, column};
}

int Play(int count, char** clicks) {
    Game game;
    for (int i = 0; i < count; ++i) {
        const std::optional<Square> square = ParseSquare(clicks[i]);
        if (!square) {
            std::fprintf(stderr, "not a square: %s (want ROW,COLUMN)\n", clicks[i]);
            return 2;
        }
        if (!game.Click(*square)) {
            Print(game.events());
            std::fprintf(stderr, "click %d (%s) is not on a marked square\n", i + 1, clicks[i]);
            return 1;
        }
    }
    Print(game.events());
    return 0;
}

int PlayFirstMarked() {
    Game game;
    while (!game.finished()) {
        const std::vector<Square> marked = game.MarkedSquares();
        if (marked.empty()) {
            Print(game.events());
            std::fprintf(stderr, "no marked square and no result\n");
            return 1;
        }
        game.Click(marked.front());
    }
    Print(game.events());
    return 0;
}

int SearchPass(int seeds) {
    std::vector<Square> best;
    for (int seed = 1; seed <= seeds; ++seed) {
        std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
        Game game;
        std::vector<Square> clicks;
        while (!game.finished()) {
            const std::vector<Square> marked = game.MarkedSquares();
            if (marked.empty()) {
                break;
            }
            const Square square = marked[random() % marked.size()];
            clicks.push_back(square);
            game.Click(square);
        }
        if (game.finished() && game.hadPass() && (best.empty() || clicks.size() < best.size())) {
            best = clicks;
        }
    }
    if (best.empty()) {
        std::fprintf(stderr, "no game with a pass notice among %d seeds\n", seeds);
        return 1;
    }
    std::printf("clicks");
    for (const Square& square : best) {
        std::printf(" %d,%d", square.row, square.column);
    }
    std::printf("\n");
    return 0;
}

int Usage() {
    std::fprintf(stderr, "usage: e2e_expected opening | play R,C... | first | search-pass SEEDS\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return Usage();
    }
    const std::string mode = argv[1];
    if (mode == "opening" && argc == 2) {
        Game game;
        std::printf("opening %s\n", BoardText(game.board()).c_str());
        return 0;
    }
    if (mode == "play") {
        return Play(argc - 2, argv + 2);
    }
    if (mode == "first" && argc == 2) {
        return PlayFirstMarked();
    }
    if (mode == "search-pass" && argc == 3) {
        const int seeds = std::atoi(argv[2]);
        return seeds > 0 ? SearchPass(seeds) : Usage();
    }
    return Usage();
}
