<?php
// Counters in fixed time windows, kept in the database so that every worker
// sees them: failed sign-ins per address and per address and name,
// registrations and statistics per address. A counter starts afresh when its
// window has passed; old ones are purged.

declare(strict_types=1);

namespace Vantorel\Service;

final class Throttle
{
    public function __construct(private Database $db)
    {
    }

    /** The counter KEY as [hits, window_start, last_hit], or null when unused in the last WINDOW seconds. */
    public function get(string $key, int $window, int $now): ?array
    {
        $row = $this->db->one('SELECT hits, window_start, last_hit FROM rate_limits WHERE key_hash = ?', [self::hash($key)]);
        if ($row === null || (int)$row['window_start'] <= $now - $window) {
            return null;
        }
        return array_map('intval', array_values($row));
    }

    /** Counts one more for KEY in a window of WINDOW seconds; returns the count. */
    public function hit(string $key, int $window, int $now): int
    {
        return (int)$this->db->value('INSERT INTO rate_limits (key_hash, hits, window_start, last_hit) VALUES (?, 1, ?, ?)
            ON CONFLICT (key_hash) DO UPDATE SET
              hits = CASE WHEN rate_limits.window_start <= ? THEN 1 ELSE rate_limits.hits + 1 END,
              window_start = CASE WHEN rate_limits.window_start <= ? THEN excluded.window_start ELSE rate_limits.window_start END,
              last_hit = excluded.last_hit
            RETURNING hits', [self::hash($key), $now, $now, $now - $window, $now - $window]);
    }

    public function clear(string $key): void
    {
        $this->db->run('DELETE FROM rate_limits WHERE key_hash = ?', [self::hash($key)]);
    }

    /** Drops every counter last used before BEFORE. */
    public function purge(int $before): void
    {
        $this->db->run('DELETE FROM rate_limits WHERE last_hit < ?', [$before]);
    }

    /** Keys hold names and addresses of any length; the table holds their hashes, of one size. */
    private static function hash(string $key): string
    {
        return hash('sha256', $key);
    }
}
