<?php
// The store behind PDO: SQLite for one machine (WAL, so readers never wait
// for the writer, and a busy timeout instead of "database is locked"), or
// PostgreSQL for several stateless PHP workers. Every statement binds its
// values; the schema carries a version number for later migrations.

declare(strict_types=1);

namespace Vantorel\Service;

use PDO;

final class Database
{
    public const SCHEMA_VERSION = 3;

    public readonly PDO $pdo;
    public readonly string $driver;

    public function __construct(Config $config)
    {
        $dsn = $config->string('database', 'dsn');
        $user = $config->string('database', 'user');
        $password = $config->string('database', 'password');
        $this->pdo = new PDO($dsn, $user !== '' ? $user : null, $password !== '' ? $password : null, [
            PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION,
            PDO::ATTR_DEFAULT_FETCH_MODE => PDO::FETCH_ASSOC,
            PDO::ATTR_EMULATE_PREPARES => false,
            PDO::ATTR_TIMEOUT => 10,
        ]);
        $this->driver = $this->pdo->getAttribute(PDO::ATTR_DRIVER_NAME);
        if (!in_array($this->driver, ['sqlite', 'pgsql'], true)) {
            throw new \RuntimeException("unsupported database driver {$this->driver}");
        }
        if ($this->driver === 'sqlite') {
            $this->pdo->exec('PRAGMA busy_timeout = 10000');
            $this->pdo->exec('PRAGMA journal_mode = WAL');
            $this->pdo->exec('PRAGMA foreign_keys = ON');
        }
    }

    /** Runs SQL with bound PARAMS and returns the statement. */
    public function run(string $sql, array $params = []): \PDOStatement
    {
        $statement = $this->pdo->prepare($sql);
        foreach ($params as $key => $value) {
            $name = is_int($key) ? $key + 1 : $key;
            $type = match (true) {
                is_int($value) => PDO::PARAM_INT,
                is_bool($value) => PDO::PARAM_BOOL,
                $value === null => PDO::PARAM_NULL,
                default => PDO::PARAM_STR,
            };
            $statement->bindValue($name, $value, $type);
        }
        $statement->execute();
        return $statement;
    }

    public function one(string $sql, array $params = []): ?array
    {
        $row = $this->run($sql, $params)->fetch();
        return $row === false ? null : $row;
    }

    public function all(string $sql, array $params = []): array
    {
        return $this->run($sql, $params)->fetchAll();
    }

    public function value(string $sql, array $params = []): mixed
    {
        $value = $this->run($sql, $params)->fetchColumn();
        return $value === false ? null : $value;
    }

    /** Inserts a row and returns its new id (RETURNING works on both engines). */
    public function insert(string $table, array $row): int
    {
        $columns = array_keys($row);
        $sql = sprintf('INSERT INTO %s (%s) VALUES (%s) RETURNING id', $table,
            implode(', ', $columns), implode(', ', array_fill(0, count($columns), '?')));
        return (int)$this->run($sql, array_values($row))->fetchColumn();
    }

    /** Runs FN inside a transaction, rolled back when it throws. */
    public function transaction(callable $fn): mixed
    {
        // SQLite: take the write lock at the start. A deferred transaction that
        // reads first and writes later fails at once with "database is locked"
        // when another worker wrote in between, busy timeout or not.
        $this->pdo->exec($this->driver === 'sqlite' ? 'BEGIN IMMEDIATE' : 'BEGIN');
        try {
            $result = $fn();
            $this->pdo->exec('COMMIT');
            return $result;
        } catch (\Throwable $e) {
            $this->pdo->exec('ROLLBACK');
            throw $e;
        }
    }

    public function version(): int
    {
        try {
            return (int)$this->value('SELECT version FROM schema_version');
        } catch (\PDOException) {
            return 0;
        }
    }

    /** Creates the schema of an empty database; refuses one newer than this code. */
    public function migrate(): void
    {
        $version = $this->version();
        if ($version > self::SCHEMA_VERSION) {
            throw new \RuntimeException("the database has schema version $version; this service knows up to " . self::SCHEMA_VERSION);
        }
        // Version 1 is the first schema; each later one has its own file of changes.
        for ($step = $version + 1; $step <= self::SCHEMA_VERSION; $step++) {
            $this->transaction(function () use ($step) {
                $file = dirname(__DIR__) . "/schema/{$this->driver}" . ($step === 1 ? '' : "-$step") . '.sql';
                $sql = preg_replace('/^\s*--.*$/m', '', file_get_contents($file));
                foreach (array_filter(array_map('trim', explode(';', $sql))) as $statement) {
                    $this->pdo->exec($statement);
                }
                if ($step === 1) {
                    $this->run('INSERT INTO schema_version (version) VALUES (?)', [$step]);
                } else {
                    $this->run('UPDATE schema_version SET version = ?', [$step]);
                }
                if ($step === 2) {
                    $this->refoldNames();
                }
            });
        }
    }

    /** Version 2 compares names and addresses in NFKC with full case folding; version 1 folded ASCII only. */
    private function refoldNames(): void
    {
        foreach ($this->all('SELECT id, email, display_name FROM users') as $row) {
            $keys = [Names::key($row['email']) ?? strtolower($row['email']), Names::key($row['display_name']) ?? strtolower($row['display_name'])];
            // Two old accounts that now fold alike keep their old keys; the admin sorts them out.
            if ($this->value('SELECT COUNT(*) FROM users WHERE id <> ? AND (email_key = ? OR name_key = ?)', [(int)$row['id'], ...$keys]) == 0) {
                $this->run('UPDATE users SET email_key = ?, name_key = ? WHERE id = ?', [...$keys, (int)$row['id']]);
            }
        }
    }

    /** Fails unless the schema is the one this code was written for. */
    public function requireCurrent(): void
    {
        $version = $this->version();
        if ($version !== self::SCHEMA_VERSION) {
            throw new \RuntimeException("database schema version $version, expected " . self::SCHEMA_VERSION . ' (run vnadmin.php init)');
        }
    }
}
