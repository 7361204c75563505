<?php
// The ten operations of VnConnectPort. SoapServer calls these methods with
// the decoded parameters in order; each reads them against the contract,
// checks the token where the operation needs one, and returns its result
// typed with the registered names. Every failure leaves as a SoapFault: an
// uncaught exception would kill the reply.

declare(strict_types=1);

namespace Vantorel\Service;

final class Operations
{
    private const STAT_TYPES = ['dl', 'rendered', 'uploaded'];
    private const OPEN = ['Login', 'Register', 'CheckUpdate'];

    private Accounts $accounts;
    private Catalogue $catalogue;
    private Videos $videos;

    private Throttle $throttle;

    /** ADDRESS is the client's, for the limits per address. */
    public function __construct(private Database $db, private Config $config, string $baseUrl, private string $address = '')
    {
        $this->accounts = new Accounts($db, $config, $address);
        $this->throttle = new Throttle($db);
        $this->catalogue = new Catalogue($db, $baseUrl);
        $this->videos = new Videos($db, $config, $baseUrl);
    }

    public function Login(...$args) { return $this->call('Login', $args); }
    public function Register(...$args) { return $this->call('Register', $args); }
    public function IsVerified(...$args) { return $this->call('IsVerified', $args); }
    public function MusicList(...$args) { return $this->call('MusicList', $args); }
    public function TemplatesList(...$args) { return $this->call('TemplatesList', $args); }
    public function CategoryList(...$args) { return $this->call('CategoryList', $args); }
    public function PostVideo(...$args) { return $this->call('PostVideo', $args); }
    public function FinishPostVideo(...$args) { return $this->call('FinishPostVideo', $args); }
    public function CheckUpdate(...$args) { return $this->call('CheckUpdate', $args); }
    public function RecordMusicStat(...$args) { return $this->call('RecordMusicStat', $args); }

    private function call(string $operation, array $args): mixed
    {
        try {
            [$parameters, $resultType] = Contract::OPERATIONS[$operation];
            if (count($args) !== count($parameters)) {
                throw new ClientFault(sprintf('%s takes %d parameters (%s), not %d', $operation,
                    count($parameters), implode(', ', array_keys($parameters)), count($args)));
            }
            $values = [];
            foreach (array_keys($parameters) as $i => $name) {
                $values[$name] = Contract::read($args[$i], $parameters[$name], $name);
            }
            $user = in_array($operation, self::OPEN, true) ? null : $this->accounts->check($values['auth']);
            return Contract::write($this->{"do$operation"}($values, $user), $resultType);
        } catch (ClientFault $fault) {
            throw new \SoapFault('Client', $fault->getMessage());
        } catch (\Throwable $error) {
            error_log("vnconnect: $operation failed: " . $error);
            throw new \SoapFault('Server', 'The service could not complete the request - please try again later');
        }
    }

    private function doLogin(array $v): string
    {
        return $this->accounts->login($v['user'], $v['password']);
    }

    private function doRegister(array $v): string
    {
        $this->accounts->register($v['email'], $v['displayname'], $v['password']);
        return 'Your account has been created - please confirm your e-mail address';
    }

    private function doIsVerified(array $v, array $user): bool
    {
        return $user['verified'];
    }

    private function doMusicList(array $v): array
    {
        return $this->catalogue->music($v['searchCategory'], $v['startIndex'], $v['maxResults']);
    }

    private function doTemplatesList(array $v): array
    {
        return $this->catalogue->templates($v['startIndex'], $v['maxResults']);
    }

    private function doCategoryList(array $v): array
    {
        return $this->catalogue->categories($v['contentType']);
    }

    private function doPostVideo(array $v, array $user): array
    {
        return $this->videos->post($user, $v['video'], $v['vidid']);
    }

    private function doFinishPostVideo(array $v, array $user): bool
    {
        return $this->videos->finish($user, $v['vidid']);
    }

    /** A newer version is offered when the product matches and its version is below the configured one. */
    private function doCheckUpdate(array $v): array
    {
        $latest = $this->config->string('update', 'version');
        $level = max(0, min(3, $this->config->int('update', 'level')));
        $newer = $latest !== '' && $level > 0
            && strcasecmp(trim($v['productName']), $this->config->string('update', 'product')) === 0
            && version_compare(trim($v['version']), $latest, '<');
        return $newer ? ['updateAvailable' => $level, 'updateVersion' => $latest]
                      : ['updateAvailable' => 0, 'updateVersion' => ''];
    }

    /**
     * Counts a use of a library track, once per sign-in, track and kind within
     * stat_repeat_seconds; a music id the library does not hold (a local file)
     * counts nothing.
     */
    private function doRecordMusicStat(array $v, array $user): bool
    {
        if (!in_array($v['statType'], self::STAT_TYPES, true)) {
            throw new ClientFault('statType must be one of ' . implode(', ', self::STAT_TYPES));
        }
        if ($this->db->value('SELECT id FROM tracks WHERE id = ?', [$v['musicId']]) === null) {
            return false;
        }
        $now = time();
        if ($this->throttle->hit("stats\n{$this->address}", 3600, $now) > $this->config->int('service', 'stats_per_hour')) {
            throw new ClientFault('Too many requests from your address - please try again later');
        }
        $repeat = $this->config->int('service', 'stat_repeat_seconds');
        if ($this->throttle->hit("stat\n" . hash('sha256', $v['auth']) . "\n{$v['musicId']}\n{$v['statType']}", $repeat, $now) > 1) {
            return true;
        }
        $this->db->run('INSERT INTO music_stats (music_id, user_id, stat_type, created_at) VALUES (?, ?, ?, ?)',
            [$v['musicId'], $user['id'], $v['statType'], $now]);
        return true;
    }
}
