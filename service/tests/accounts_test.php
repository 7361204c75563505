<?php
// Accounts: registration checks, sign-in, verification, the slowing down of
// repeated failures, and the tokens every other operation needs.

declare(strict_types=1);

test('guest signs in with the configured password and gets a fresh 256-bit token each time', function () {
    $a = guestToken();
    $b = guestToken();
    check(preg_match('/^[0-9a-f]{64}$/', $a) === 1, "token \"$a\" is not 64 hex digits");
    check($a !== $b, 'two sign-ins gave the same token');
    // Only the hash is stored, so a copy of the database holds no usable token.
    same(null, Env::$db->value('SELECT user_id FROM tokens WHERE token_hash = ?', [$a]), 'token stored in clear');
    same(false, call('IsVerified', ['auth' => $a]), 'the guest account is verified');
});

test('bad credentials are refused with one message whether or not the name exists', function () {
    [$name] = newAccount(false);
    foreach ([[$name, 'wrong'], ['guest', 'QELMO'], ['nobody-' . bin2hex(random_bytes(3)), 'x'], ['', '']] as [$user, $password]) {
        faultSays('Invalid user name or password', fn() => login($user, $password), "Login($user)");
    }
});

test('an account signs in by display name or e-mail address, in any letter case', function () {
    [$name, $password] = newAccount(false);
    foreach ([$name, strtoupper($name), "$name@example.org", strtoupper("$name@EXAMPLE.org")] as $user) {
        check(strlen(login($user, $password)) === 64, "Login($user) gave no token");
    }
});

test('registration refuses malformed addresses, duplicates and empty fields', function () {
    $name = 'reg-' . bin2hex(random_bytes(3));
    call('Register', ['email' => "$name@example.org", 'displayname' => $name, 'password' => 'secret']);
    $cases = [
        ['plainaddress', 'n1', 'pw', 'valid e-mail'],
        ['a@', 'n2', 'pw', 'valid e-mail'],
        ['@example.org', 'n3', 'pw', 'valid e-mail'],
        ['two@@example.org', 'n4', 'pw', 'valid e-mail'],
        ['', 'n5', 'pw', 'valid e-mail'],
        [strtoupper("$name@example.org"), 'other-' . $name, 'pw', 'e-mail address already exists'],
        ["other-$name@example.org", strtoupper($name), 'pw', 'display name is already taken'],
        ["x-$name@example.org", '', 'pw', 'display name'],
        ["y-$name@example.org", str_repeat('n', 41), 'pw', 'display name'],
        ["w-$name@example.org", "$name@example.org", 'pw', 'without "@"'],
        ["z-$name@example.org", "z-$name", '', 'password'],
        ['guest2@example.org', 'GUEST', 'pw', 'display name is reserved'],
    ];
    foreach ($cases as [$email, $display, $password, $says]) {
        faultSays($says, fn() => call('Register', ['email' => $email, 'displayname' => $display, 'password' => $password]),
            "Register($email, $display)");
    }
    same(1, (int)Env::$db->value('SELECT COUNT(*) FROM users WHERE email_key LIKE ?', ["%$name@example.org"]),
        'accounts made by the refused registrations');
});

test('an account is unverified until the admin command verifies it', function () {
    [$name, $password, $token] = newAccount(false);
    same(false, call('IsVerified', ['auth' => $token]), 'new account verified');
    [$status, $output] = vnadmin(['verify', $name]);
    same(0, $status, "vnadmin verify: $output");
    same(true, call('IsVerified', ['auth' => $token]), 'verified account');
    [$status] = vnadmin(['verify', 'no-such-user']);
    same(2, $status, 'vnadmin verify of an unknown account');
    foreach (['Guest', 'guest@localhost', 'GUEST@LOCALHOST'] as $guest) {
        [$status, $output] = vnadmin(['verify', $guest]);
        same(2, $status, "vnadmin verify of the guest account as $guest: $output");
    }
    // Not even a database edited by hand makes the guest verified.
    Env::$db->run("UPDATE users SET verified = 1 WHERE name_key = 'guest'");
    same(false, call('IsVerified', ['auth' => guestToken()]), 'guest verified');
});

/** A SOAP client whose requests come from ADDRESS (any of 127.0.0.0/8). */
function clientFrom(string $address): SoapClient
{
    return new SoapClient(null, [
        'location' => Env::$service->base . Vantorel\Service\Contract::PATH, 'uri' => Vantorel\Service\Contract::NS,
        'exceptions' => true, 'connection_timeout' => 10,
        'stream_context' => stream_context_create(['socket' => ['bindto' => "$address:0"]]),
    ]);
}

function loginFrom(string $address, string $user, string $password): string
{
    return call('Login', ['user' => $user, 'password' => $password], clientFrom($address));
}

/** Moves the counter KEY's times back by SECONDS, as if they had passed. */
function ageCounter(string $key, int $seconds): void
{
    Env::$db->run('UPDATE rate_limits SET window_start = window_start - ?, last_hit = last_hit - ? WHERE key_hash = ?',
        [$seconds, $seconds, hash('sha256', $key)]);
}

test('failed sign-ins hold back the address that made them, never the owner signing in from elsewhere', function () {
    [$name, $password] = newAccount(false);
    $key = strtolower($name);
    // An attack on the name from one address.
    for ($i = 0; $i < 8; $i++) {
        try {
            loginFrom('127.0.0.3', $name, "wrong$i");
        } catch (SoapFault) {
        }
    }
    faultSays('Too many failed sign-in attempts', fn() => loginFrom('127.0.0.3', $name, $password), 'right password from the attacking address');
    faultSays('Too many failed sign-in attempts', fn() => loginFrom('127.0.0.3', strtoupper($name), $password), 'other letter case');
    check(strlen(loginFrom('127.0.0.4', $name, $password)) === 64, 'the owner from another address');
    // An address that failed with the name once waits while the name is attacked, but seconds only.
    faultSays('Invalid user name or password', fn() => loginFrom('127.0.0.11', $name, 'typo'), 'one typing error');
    $f = fault(fn() => loginFrom('127.0.0.11', $name, $password), 'the right password after a typing error');
    check(preg_match('/try again in ([1-3]) seconds/', $f->getMessage()) === 1, "wait after a typing error: {$f->getMessage()}");
    ageCounter("login-name\n$key", 10);
    check(strlen(loginFrom('127.0.0.11', $name, $password)) === 64, 'the right password once those seconds have passed');
    // Once the wait has passed, the attacking address may try again and the right password clears its count.
    ageCounter("login\n127.0.0.3\n$key", 1000);
    check(strlen(loginFrom('127.0.0.3', $name, $password)) === 64, 'no token after the wait');
});

test('an address that fails with many names must wait for all of them, and old failure records are purged', function () {
    writeConfig(['service' => ['login_address_free_failures' => 6]]);
    try {
        for ($i = 0; $i < 6; $i++) {
            faultSays('Invalid user name or password', fn() => loginFrom('127.0.0.5', "nobody-$i", 'x'), "failure $i");
        }
        faultSays('Too many failed sign-in attempts', fn() => guestToken() && loginFrom('127.0.0.5', 'nobody-else', 'x'), 'a further name');
        check(is_string(loginFrom('127.0.0.6', 'guest', 'qelmo')), 'another address');
    } finally {
        writeConfig([]);
    }
    // Overlong names and passwords are refused without a lookup, and the records stay small.
    $bytes = fn() => (int)Env::$db->value('SELECT COALESCE(SUM(LENGTH(key_hash)), 0) FROM rate_limits');
    $before = $bytes();
    for ($i = 0; $i < 3; $i++) {
        faultSays('Invalid user name or password', fn() => loginFrom('127.0.0.7', str_repeat("n$i", 10000), str_repeat('p', 300)), 'overlong name');
    }
    check($bytes() - $before <= 3 * 3 * 64, 'the failure records grew by ' . ($bytes() - $before) . ' bytes');
    Env::$db->run('UPDATE rate_limits SET window_start = window_start - 100000, last_hit = last_hit - 100000');
    faultSays('Invalid user name or password', fn() => loginFrom('127.0.0.7', 'nobody', 'x'), 'a failure that purges');
    same(3, (int)Env::$db->value('SELECT COUNT(*) FROM rate_limits'), 'failure records after the purge (the last one\'s three)');
});

test('passwords are hashed with Argon2id, and every character of a long one counts', function () {
    $name = 'argon-' . bin2hex(random_bytes(3));
    $password = str_repeat('ü', 39) . 'a';
    call('Register', ['email' => "$name@example.org", 'displayname' => $name, 'password' => $password]);
    check(str_starts_with((string)Env::$db->value('SELECT password_hash FROM users WHERE name_key = ?', [$name]), '$argon2id$'), 'hash kind');
    faultSays('Invalid user name or password', fn() => login($name, str_repeat('ü', 39) . 'b'), 'a password differing in its 80th byte');
    check(strlen(login($name, $password)) === 64, 'the right long password');
    faultSays('The password must be 1 to 40 characters', fn() => call('Register',
        ['email' => "x$name@example.org", 'displayname' => "x$name", 'password' => str_repeat('p', 41)]), 'a 41-character password');
});

test('failed guest sign-ins never lock the shared guest account', function () {
    for ($i = 0; $i < 8; $i++) {
        faultSays('Invalid user name or password', fn() => login('guest', "wrong$i"), "guest failure $i");
    }
    check(strlen(guestToken()) === 64, 'guest locked out');
});

test('every operation but Login, Register and CheckUpdate refuses a missing, unknown or expired token', function () {
    $token = guestToken();
    Env::$db->run('UPDATE tokens SET expires_at = ? WHERE token_hash = ?', [time() - 1, hash('sha256', $token)]);
    $calls = [
        'IsVerified' => fn($a) => ['auth' => $a],
        'MusicList' => fn($a) => ['auth' => $a, 'searchCategory' => 0, 'startIndex' => 0, 'maxResults' => 10],
        'TemplatesList' => fn($a) => ['auth' => $a, 'startIndex' => 0, 'maxResults' => 10],
        'CategoryList' => fn($a) => ['auth' => $a, 'contentType' => 'music'],
        'PostVideo' => fn($a) => ['auth' => $a, 'video' => postVideoType('t'), 'vidid' => ''],
        'FinishPostVideo' => fn($a) => ['auth' => $a, 'vidid' => 'x'],
        'RecordMusicStat' => fn($a) => ['auth' => $a, 'musicId' => 1, 'statType' => 'dl'],
    ];
    foreach ($calls as $operation => $params) {
        faultSays('Invalid authentication token', fn() => call($operation, $params('')), "$operation without token");
        faultSays('Invalid authentication token', fn() => call($operation, $params(str_repeat('ab', 32))), "$operation with an unknown token");
        faultSays('session has expired', fn() => call($operation, $params($token)), "$operation with an expired token");
    }
});

test('a later sign-in sweeps expired tokens away', function () {
    $old = guestToken();
    Env::$db->run('UPDATE tokens SET expires_at = ? WHERE token_hash = ?', [time() - 1, hash('sha256', $old)]);
    guestToken();
    same(null, Env::$db->value('SELECT user_id FROM tokens WHERE token_hash = ?', [hash('sha256', $old)]), 'expired token kept');
});

test('the admin command adds accounts with a password from stdin or the environment, and init applies the guest password', function () {
    $name = 'admin-made-' . bin2hex(random_bytes(3));
    [$status, $output] = vnadmin(['add-user', "$name@example.org", $name, '--verified'], "from stdin\n");
    same(0, $status, "add-user: $output");
    same(true, call('IsVerified', ['auth' => login($name, 'from stdin')]), 'account made verified');
    [$status, $output] = runCommand(['php', dirname(__DIR__) . '/bin/vnadmin.php', 'add-user', "env-$name@example.org", "env-$name"],
        Env::$serverEnv + ['VNADMIN_PASSWORD' => 'from env']);
    same(0, $status, "add-user with VNADMIN_PASSWORD: $output");
    same(false, call('IsVerified', ['auth' => login("env-$name", 'from env')]), 'account made without --verified');

    writeConfig(['service' => ['guest_password' => 'changed']]);
    try {
        same(0, vnadmin(['init'])[0], 'init with a new guest password');
        check(strlen(login('guest', 'changed')) === 64, 'guest with the configured password');
        faultSays('Invalid user name or password', fn() => login('guest', 'qelmo'), 'guest with the old password');
    } finally {
        writeConfig([]);
        vnadmin(['init']);
    }
    check(strlen(guestToken()) === 64, 'guest password restored');
});
