<?php
// Accounts, sign-in and tokens. Passwords are kept as Argon2id hashes and
// tokens only as their SHA-256, so a copy of the database gives away
// neither. Failed sign-ins are slowed down by the address they come from
// and by that address and name together, never by the name alone, so that
// nobody can keep an account's owner out; the name's own count only adds a
// wait of a few seconds, and only for addresses that failed with it.

declare(strict_types=1);

namespace Vantorel\Service;

final class Accounts
{
    public const GUEST = 'guest';
    /** As the sign-in and registration dialogs allow. */
    private const MAX_NAME = 40;
    private const MAX_EMAIL = 40;
    private const MAX_PASSWORD = 40;
    /** Longer sign-in texts are refused before any lookup: no account has one. */
    private const MAX_LOGIN_BYTES = 256;
    private const HASH = PASSWORD_ARGON2ID;
    private const HASH_OPTIONS = ['memory_cost' => 19456, 'time_cost' => 2, 'threads' => 1];
    /** A hash of the same cost, checked for unknown names so that timing tells no names. */
    private const DUMMY_HASH = '$argon2id$v=19$m=19456,t=2,p=1$TU8zaUNLaEJvRWlyUmc3SA$4YhDrTg0vJvsNuPOBZ94SWWr+5XgPR7OjGSWe1rRpsE';

    private Throttle $throttle;

    public function __construct(private Database $db, private Config $config, private string $address = '')
    {
        $this->throttle = new Throttle($db);
    }

    /** The form in which names and e-mail addresses are compared. */
    public static function key(string $text): string
    {
        return Names::key($text) ?? '';
    }

    private static function hashPassword(string $password): string
    {
        return password_hash($password, self::HASH, self::HASH_OPTIONS);
    }

    /** Creates an unverified account; returns its id. */
    public function register(string $email, string $displayName, string $password, bool $verified = false): int
    {
        $email = trim($email);
        $displayName = \Normalizer::normalize(trim($displayName), \Normalizer::FORM_C) ?: $displayName;
        if ($email === '' || strlen($email) > self::MAX_EMAIL || filter_var($email, FILTER_VALIDATE_EMAIL) === false) {
            throw new ClientFault('Please enter a valid e-mail address of at most ' . self::MAX_EMAIL . ' characters');
        }
        // No "@": sign-in takes a display name or an e-mail address, and one must not pass for the other.
        if ($displayName === '' || preg_match('//u', $displayName) !== 1 || iconv_strlen($displayName, 'UTF-8') > self::MAX_NAME
            || str_contains($displayName, '@')) {
            throw new ClientFault('The display name must be 1 to ' . self::MAX_NAME . ' characters long, without "@"');
        }
        $refusal = Names::refusal($displayName);
        if ($refusal !== null) {
            throw new ClientFault($refusal);
        }
        if ($password === '' || preg_match('//u', $password) !== 1 || iconv_strlen($password, 'UTF-8') > self::MAX_PASSWORD) {
            throw new ClientFault('The password must be 1 to ' . self::MAX_PASSWORD . ' characters long');
        }
        if ($this->address !== '') {
            $count = $this->throttle->hit("register\n{$this->address}", 3600, time());
            if ($count > $this->config->int('service', 'registrations_per_hour')) {
                throw new ClientFault('Too many new accounts from your address - please try again later');
            }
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
            if ($this->db->value('SELECT id FROM users WHERE email_key = ? OR name_key = ?', [self::key($email), self::key($email)]) !== null) {
                throw new ClientFault('An account with this e-mail address already exists');
            }
            if ($this->db->value('SELECT id FROM users WHERE name_key = ? OR email_key = ?', [self::key($displayName), self::key($displayName)]) !== null) {
                throw new ClientFault('This display name is already taken - please choose another');
            }
            return $this->db->insert('users', [
                'email' => $email, 'email_key' => self::key($email),
                'display_name' => $displayName, 'name_key' => self::key($displayName),
                'password_hash' => self::hashPassword($password),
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
                'password_hash' => self::hashPassword($password),
                'verified' => 0, 'created_at' => time(),
            ]);
        } elseif (!password_verify($password, $row['password_hash'])) {
            $this->db->run('UPDATE users SET password_hash = ? WHERE id = ?',
                [self::hashPassword($password), (int)$row['id']]);
        }
        $this->db->run('UPDATE users SET verified = 0 WHERE name_key = ?', [self::GUEST]);
    }

    /** Signs in by display name (or e-mail address); returns a new token. */
    public function login(string $user, string $password): string
    {
        $now = time();
        $key = strlen($user) <= self::MAX_LOGIN_BYTES ? self::key($user) : '';
        // The guest's password is public: slowing it down would only let
        // anyone lock every program out of the library.
        $throttled = $key !== self::GUEST;
        $window = $this->config->int('service', 'login_failure_window');
        $keys = ['address' => "login\n{$this->address}", 'pair' => "login\n{$this->address}\n$key", 'name' => "login-name\n$key"];
        if ($throttled) {
            $this->refuseWhileWaiting($keys, $now, $window);
        }
        $row = $key === '' || strlen($password) > self::MAX_LOGIN_BYTES ? null
            : $this->db->one('SELECT id, password_hash FROM users WHERE name_key = ? OR email_key = ?', [$key, $key]);
        $hash = $row['password_hash'] ?? self::DUMMY_HASH;
        if (!password_verify($password, $hash) || $row === null) {
            if ($throttled) {
                foreach ($keys as $counter) {
                    $this->throttle->hit($counter, $window, $now);
                }
                // Counters of every kind go once the longest of their windows has passed.
                $this->throttle->purge($now - max($window, 3600, $this->config->int('service', 'stat_repeat_seconds')));
            }
            throw new ClientFault('Invalid user name or password');
        }
        if (password_needs_rehash($row['password_hash'], self::HASH, self::HASH_OPTIONS)) {
            $this->db->run('UPDATE users SET password_hash = ? WHERE id = ?', [self::hashPassword($password), (int)$row['id']]);
        }
        // The address's own count stays: signing in to one's own account must not reset guessing at others.
        $this->throttle->clear($keys['pair']);
        $this->db->run('DELETE FROM tokens WHERE expires_at <= ?', [$now]);
        $token = bin2hex(random_bytes(32));
        $this->db->run('INSERT INTO tokens (token_hash, user_id, expires_at) VALUES (?, ?, ?)',
            [hash('sha256', $token), (int)$row['id'], $now + $this->config->int('service', 'token_lifetime')]);
        return $token;
    }

    /**
     * Refuses while this address, or this address with this name, must wait.
     * Failures of the name from any address make an address that has itself
     * failed with the name wait too, but a few seconds at most; an address
     * that has not is never held back by the name, so the owner signing in
     * from elsewhere always gets in.
     */
    private function refuseWhileWaiting(array $keys, int $now, int $window): void
    {
        $free = $this->config->int('service', 'login_free_failures');
        $maxDelay = $this->config->int('service', 'login_max_delay_seconds');
        $limits = [
            'pair' => [$free, $maxDelay],
            'address' => [$this->config->int('service', 'login_address_free_failures'), $maxDelay],
            'name' => [$free, $this->config->int('service', 'login_name_max_delay_seconds')],
        ];
        $rows = array_map(fn($key) => $this->throttle->get($key, $window, $now), $keys);
        if ($rows['pair'] === null) {
            unset($limits['name']);
        }
        foreach ($limits as $which => [$freeFailures, $limit]) {
            $row = $rows[$which];
            if ($row === null || $row[0] < $freeFailures) {
                continue;
            }
            $delay = min($this->config->int('service', 'login_delay_seconds') * 2 ** min($row[0] - $freeFailures, 20), $limit);
            $wait = $row[2] + $delay - $now;
            if ($wait > 0) {
                throw new ClientFault("Too many failed sign-in attempts - please try again in $wait seconds");
            }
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
        // The guest is never verified, whatever the database says.
        $guest = self::key($row['display_name']) === self::GUEST;
        return [
            'id' => (int)$row['id'], 'display_name' => $row['display_name'],
            'verified' => (int)$row['verified'] === 1 && !$guest, 'guest' => $guest,
        ];
    }

    /** Marks the account of NAME (display name or e-mail) verified. */
    public function verify(string $name): bool
    {
        $key = self::key($name);
        $row = $this->db->one('SELECT id, name_key FROM users WHERE name_key = ? OR email_key = ?', [$key, $key]);
        if ($row === null) {
            return false;
        }
        if ($row['name_key'] === self::GUEST) {
            throw new \InvalidArgumentException('the shared guest account cannot be verified');
        }
        $this->db->run('UPDATE users SET verified = 1 WHERE id = ?', [(int)$row['id']]);
        return true;
    }

    public function list(): array
    {
        return $this->db->all('SELECT id, display_name, email, verified, created_at FROM users ORDER BY id');
    }
}
