<?php
// Accounts, sign-in and tokens. Passwords are kept as password_hash() hashes
// and tokens only as their SHA-256, so a copy of the database gives away
// neither. Repeated failed sign-ins of one name are slowed down by a growing
// wait during which that name is refused.

declare(strict_types=1);

namespace Vantorel\Service;

final class Accounts
{
    public const GUEST = 'guest';
    private const MAX_NAME = 40;
    private const MAX_EMAIL = 254;
    private const MAX_PASSWORD = 128;

    public function __construct(private Database $db, private Config $config)
    {
    }

    public static function key(string $text): string
    {
        return strtolower(trim($text));
    }

    /** Creates an unverified account; returns its id. */
    public function register(string $email, string $displayName, string $password, bool $verified = false): int
    {
        $email = trim($email);
        $displayName = trim($displayName);
        if ($email === '' || strlen($email) > self::MAX_EMAIL || filter_var($email, FILTER_VALIDATE_EMAIL) === false) {
            throw new ClientFault('Please enter a valid e-mail address');
        }
        // No "@": sign-in takes a display name or an e-mail address, and one must not pass for the other.
        if ($displayName === '' || iconv_strlen($displayName, 'UTF-8') > self::MAX_NAME
            || preg_match('/[\x00-\x1f\x7f@]/', $displayName)) {
            throw new ClientFault('The display name must be 1 to ' . self::MAX_NAME . ' characters long, without "@"');
        }
        if ($password === '' || strlen($password) > self::MAX_PASSWORD) {
            throw new ClientFault('The password must be 1 to ' . self::MAX_PASSWORD . ' characters long');
        }
        try {
            return $this->insertAccount($email, $displayName, $password, $verified);
        } catch (\PDOException $e) {
            // Two registrations of one address at once: the unique index decides.
            if (in_array($e->getCode(), ['23000', '23505'], true)) {
                throw new ClientFault('An account with this e-mail address or display name already exists');
            }
            throw $e;
        }
    }

    private function insertAccount(string $email, string $displayName, string $password, bool $verified): int
    {
        return $this->db->transaction(function () use ($email, $displayName, $password, $verified) {
            if ($this->db->value('SELECT id FROM users WHERE email_key = ?', [self::key($email)]) !== null) {
                throw new ClientFault('An account with this e-mail address already exists');
            }
            if ($this->db->value('SELECT id FROM users WHERE name_key = ?', [self::key($displayName)]) !== null) {
                throw new ClientFault('This display name is already taken - please choose another');
            }
            return $this->db->insert('users', [
                'email' => $email, 'email_key' => self::key($email),
                'display_name' => $displayName, 'name_key' => self::key($displayName),
                'password_hash' => password_hash($password, PASSWORD_DEFAULT),
                'verified' => $verified ? 1 : 0, 'created_at' => time(),
            ]);
        });
    }

    /** Makes sure the guest account exists with the configured password. */
    public function ensureGuest(): void
    {
        $password = $this->config->string('service', 'guest_password');
        $row = $this->db->one('SELECT id, password_hash FROM users WHERE name_key = ?', [self::GUEST]);
        if ($row === null) {
            $this->db->insert('users', [
                'email' => 'guest@localhost', 'email_key' => 'guest@localhost',
                'display_name' => self::GUEST, 'name_key' => self::GUEST,
                'password_hash' => password_hash($password, PASSWORD_DEFAULT),
                'verified' => 0, 'created_at' => time(),
            ]);
        } elseif (!password_verify($password, $row['password_hash'])) {
            $this->db->run('UPDATE users SET password_hash = ? WHERE id = ?',
                [password_hash($password, PASSWORD_DEFAULT), (int)$row['id']]);
        }
    }

    /** Signs in by display name (or e-mail address); returns a new token. */
    public function login(string $user, string $password): string
    {
        $now = time();
        $key = self::key($user);
        // The guest's password is public: slowing it down would only let
        // anyone lock every program out of the library.
        $throttled = $key !== self::GUEST;
        if ($throttled) {
            $this->refuseWhileWaiting($key, $now);
        }
        $row = $this->db->one('SELECT id, password_hash FROM users WHERE name_key = ? OR email_key = ?', [$key, $key]);
        // An unknown name costs a hash check too, so timing tells no names.
        $hash = $row['password_hash'] ?? '$2y$10$Z3dVN7sgNg0XZKQ0ODlC4eP3osFdHbXtYus1deMAZg7ERrHfUdmn.';
        if (!password_verify($password, $hash) || $row === null) {
            if ($throttled) {
                $this->db->run('INSERT INTO login_failures (name_key, failures, last_failure) VALUES (?, 1, ?)
                    ON CONFLICT (name_key) DO UPDATE SET failures = login_failures.failures + 1, last_failure = excluded.last_failure',
                    [$key, $now]);
            }
            throw new ClientFault('Invalid user name or password');
        }
        if (password_needs_rehash($row['password_hash'], PASSWORD_DEFAULT)) {
            $this->db->run('UPDATE users SET password_hash = ? WHERE id = ?', [password_hash($password, PASSWORD_DEFAULT), (int)$row['id']]);
        }
        $this->db->run('DELETE FROM login_failures WHERE name_key = ?', [$key]);
        $this->db->run('DELETE FROM tokens WHERE expires_at <= ?', [$now]);
        $token = bin2hex(random_bytes(32));
        $this->db->run('INSERT INTO tokens (token_hash, user_id, expires_at) VALUES (?, ?, ?)',
            [hash('sha256', $token), (int)$row['id'], $now + $this->config->int('service', 'token_lifetime')]);
        return $token;
    }

    private function refuseWhileWaiting(string $key, int $now): void
    {
        $row = $this->db->one('SELECT failures, last_failure FROM login_failures WHERE name_key = ?', [$key]);
        $free = $this->config->int('service', 'login_free_failures');
        if ($row === null || (int)$row['failures'] < $free) {
            return;
        }
        $delay = min($this->config->int('service', 'login_delay_seconds') * 2 ** min((int)$row['failures'] - $free, 20),
            $this->config->int('service', 'login_max_delay_seconds'));
        $wait = (int)$row['last_failure'] + $delay - $now;
        if ($wait > 0) {
            throw new ClientFault("Too many failed sign-in attempts - please try again in $wait seconds");
        }
    }

    /** The account of a valid token: [id, display_name, verified]; a fault otherwise. */
    public function check(string $token): array
    {
        $row = $token === '' ? null : $this->db->one(
            'SELECT u.id, u.display_name, u.verified, t.expires_at FROM tokens t JOIN users u ON u.id = t.user_id WHERE t.token_hash = ?',
            [hash('sha256', $token)]);
        if ($row === null) {
            throw new ClientFault('Invalid authentication token - please sign in');
        }
        if ((int)$row['expires_at'] <= time()) {
            throw new ClientFault('Your session has expired - please sign in again');
        }
        return [
            'id' => (int)$row['id'], 'display_name' => $row['display_name'],
            'verified' => (int)$row['verified'] === 1, 'guest' => self::key($row['display_name']) === self::GUEST,
        ];
    }

    /** Marks the account of NAME (display name or e-mail) verified. */
    public function verify(string $name): bool
    {
        $key = self::key($name);
        if ($key === self::GUEST) {
            throw new \InvalidArgumentException('the shared guest account cannot be verified');
        }
        return $this->db->run('UPDATE users SET verified = 1 WHERE name_key = ? OR email_key = ?', [$key, $key])->rowCount() > 0;
    }

    public function list(): array
    {
        return $this->db->all('SELECT id, display_name, email, verified, created_at FROM users ORDER BY id');
    }
}
