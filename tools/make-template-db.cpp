// Builds the template database of the program folder from SQL sources, run in the order
// given:
//
//     make-template-db OUTPUT SOURCE.sql...
//
// The database is written beside OUTPUT under another name and takes OUTPUT's name only
// when every source ran, so that a failed build never leaves a half-filled template.
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool readFile(const fs::path& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "make-template-db: cannot read " << path << '\n';
        return false;
    }
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
    return true;
}

bool run(sqlite3* db, const std::string& sql, const std::string& where)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    std::cerr << "make-template-db: " << where << ": " << (message ? message : sqlite3_errmsg(db)) << '\n';
    sqlite3_free(message);
    return false;
}

bool build(const fs::path& file, const std::vector<fs::path>& sources)
{
    sqlite3* db = nullptr;
    bool ok =
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    if (!ok)
        std::cerr << "make-template-db: cannot create " << file << ": " << sqlite3_errmsg(db) << '\n';
    ok = ok && run(db, "BEGIN TRANSACTION", file.string());
    for (const fs::path& source : sources) {
        std::string sql;
        ok = ok && readFile(source, sql) && run(db, sql, source.string());
    }
    ok = ok && run(db, "COMMIT", file.string());
    sqlite3_close(db);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: make-template-db OUTPUT SOURCE.sql...\n";
        return 2;
    }
    const fs::path output = argv[1];
    const std::vector<fs::path> sources(argv + 2, argv + argc);
    fs::path partial = output;
    partial += ".part";

    std::error_code ignored;
    if (output.has_parent_path())
        fs::create_directories(output.parent_path(), ignored);
    fs::remove(partial, ignored);
    if (!build(partial, sources)) {
        fs::remove(partial, ignored);
        return 1;
    }
    std::error_code error;
    fs::rename(partial, output, error);
    if (error) {
        std::cerr << "make-template-db: cannot create " << output << ": " << error.message() << '\n';
        fs::remove(partial, ignored);
        return 1;
    }
    return 0;
}
